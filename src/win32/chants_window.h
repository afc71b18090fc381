#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "app/chants_table.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

// The chants a game holds, "Installed chants": a list of kind, ID, file, length and state (what
// the check found) that sorts by the column whose header is clicked, a filter, Play, Remove and
// Repair, and Undo, which takes back the game's latest change and names it. Shown modally over
// the main window, in the language of the texts given.
class ChantsWindow {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxChantsWindow";
    ChantsWindow(HWND owner, GameFolder game, audio::PreviewPlayer& player,
                 MessageService& messages, const LanguageTexts& texts);
    ChantsWindow(const ChantsWindow&) = delete;
    ChantsWindow& operator=(const ChantsWindow&) = delete;
    ~ChantsWindow();

    HWND hwnd() const { return window_; }
    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    bool IsShown() const { return showing_; }

    // Shows the window and returns when it is closed; the owner stays disabled until then.
    void ShowModal();
    // Reads the game again.
    void Reload();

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
};

}  // namespace stadivox::win32
