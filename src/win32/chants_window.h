#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/preview_player.h"
#include "app/window_levelling.h"
#include "core/chant_catalogue.h"
#include "app/chants_table.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "core/settings.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

// The chants a game holds, "Installed chants": a list of kind, ID, file, length, state (what the
// check found) and loudness (measured on a worker thread, filled in as it comes) that sorts by
// the column whose header is clicked, a filter, Play, Remove and Repair, Undo, which takes back
// the game's latest change and names it, and the loudness target (the player's setting, changed
// here) with Level, which brings the chosen chants, or all, to it as one change. Shown modally
// over the main window, in the language of the texts given.
class ChantsWindow {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxChantsWindow";
    // Posted by the loudness survey's worker when it has measured a chant.
    static constexpr UINT kMeasuredMessage = WM_APP + 1;

    ChantsWindow(HWND owner, GameFolder game, audio::PreviewPlayer& player,
                 MessageService& messages, const LanguageTexts& texts, LoudnessSetting& loudness);
    ChantsWindow(const ChantsWindow&) = delete;
    ChantsWindow& operator=(const ChantsWindow&) = delete;
    ~ChantsWindow();

    HWND hwnd() const { return window_; }
    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    bool IsShown() const { return showing_; }

    // Shows the window and returns when it is closed; the owner stays disabled until then.
    void ShowModal();
    // Reads the game again and measures its chants anew.
    void Reload();
    // Whether every chant shown has been measured.
    bool MeasuringFinished() const { return !survey_ || survey_->Finished(); }

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void Layout();
    // Fills the list with the rows the filter lets through, in the chosen order.
    void ShowRows();
    bool RowComesFirst(const ChantRow& a, const ChantRow& b) const;
    void SortBy(int column);
    const CatalogueChant* SelectedChant() const;
    void PlaySelected();
    void RemoveSelected();
    void Repair();
    void Undo();
    // Names the change Undo would take back, or disables it when there is none.
    void ShowLatestChange();
    void ShowError(const std::string& text);
    void ShowMessage(const Message& message);
    LRESULT OnNotify(const NMHDR& header);
    void ShowTarget();
    void TakeTarget();
    // Shows the measures the survey has made so far.
    void TakeMeasures();
    // The chosen rows' chants (indexes in the catalogue); empty when none is chosen.
    std::vector<std::size_t> ChosenChants() const;
    void Level();
    void SetBusy(bool busy);

    HWND owner_;
    GameFolder game_;
    audio::PreviewPlayer& player_;
    MessageService& messages_;
    const LanguageTexts& texts_;
    HWND window_ = nullptr;
    UINT dpi_;
    std::unique_ptr<WindowFonts> fonts_;
    Catalogue catalogue_;
    std::vector<ChantRow> rows_;
    std::size_t sortColumn_ = kKindColumn;
    bool ascending_ = true;
    bool showing_ = false;
    LoudnessSetting& loudness_;
    bool levelling_ = false;
    // Destroyed first: its worker may still post a note to this window.
    std::unique_ptr<audio::LoudnessSurvey> survey_;
};

}  // namespace stadivox::win32
