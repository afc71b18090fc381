#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chants_table.h"
#include "app/installed_chants.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "core/settings.h"
#include "win32/modal_window.h"

namespace stadivox::win32 {

// The chants a game holds, "Installed chants": a list of kind, ID, file, length, state (what the
// check found) and loudness (measured on a worker thread, filled in as it comes) that sorts by
// the column whose header is clicked, a filter, Play, Remove (the chosen chants, also on Delete)
// and Repair, Clear history, Undo, which takes back
// the game's latest change and names it, and the loudness target (the player's setting, changed
// here) with Level, which brings the chosen chants, or all, to it as one change. Shown modally
// over the main window, in the language of the texts given.
class ChantsWindow final : public ModalWindow, private InstalledChantsView, private MessageService {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxChantsWindow";
    // Posted by the loudness survey's worker when it has measured a chant.
    static constexpr UINT kMeasuredMessage = WM_APP + 1;

    ChantsWindow(HWND owner, GameFolder game, audio::PreviewPlayer& player,
                 MessageService& messages, const LanguageTexts& texts, LoudnessSetting& loudness);
    ChantsWindow(const ChantsWindow&) = delete;
    ChantsWindow& operator=(const ChantsWindow&) = delete;
    ~ChantsWindow() override;

    // Shows the window and returns when it is closed; the owner stays disabled until then.
    void ShowModal();
    // Reads the game again and measures its chants anew.
    void Reload() { chants_.Reload(); }
    // Whether every chant shown has been measured.
    bool MeasuringFinished() const { return chants_.MeasuringFinished(); }

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // What the flows of the window ask of it.
    bool Confirm(const std::string& question) override;
    // The program's messages, the owner kept disabled after each box.
    void Show(const Message& message) override;
    void ShowChants() override;
    void ShowUndo(const UndoButton& button) override;
    void ShowClearHistory(bool enabled) override;
    std::function<void()> MeasuredNote() override;
    void SetBusy(bool busy) override;
    bool RunAside(const std::function<void()>& work) override;

    void CreateControls();
    void Layout() override;
    // Fills the list with the rows the filter lets through, in the chosen order.
    void ShowRows();
    bool RowComesFirst(const ChantRow& a, const ChantRow& b) const;
    void SortBy(int column);
    const CatalogueChant* SelectedChant() const;
    // Play and Remove as the chosen chants allow.
    void ShowChosen();
    // The columns within the list's width, each wide enough for its title and sort arrow.
    void FitColumns();
    // The Undo button's caption, cut at its end with "..." when the button is too narrow.
    void FitUndoCaption();
    bool DropsMissing() const;
    LRESULT OnNotify(const NMHDR& header);
    void ShowTarget();
    void TakeTarget();
    // Shows the measures the survey has made so far.
    void TakeMeasures();
    // The chosen rows' chants (indexes in the catalogue); empty when none is chosen.
    std::vector<std::size_t> ChosenChants() const;
    void Level();

    MessageService& messages_;
    const LanguageTexts& texts_;
    std::vector<ChantRow> rows_;
    std::string undoCaption_;
    std::size_t sortColumn_ = kKindColumn;
    bool ascending_ = true;
    LoudnessSetting& loudness_;
    // A quit asked for while levelling, posted again once the report has been shown.
    std::optional<int> quit_;
    // Last, so its survey stops first: its worker may still post a note to this window.
    InstalledChants chants_;
};

}  // namespace stadivox::win32
