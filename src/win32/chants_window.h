#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "core/message.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

// The chants a game holds, "Installed chants": a list of kind, ID, file, length and state (what
// the check found) that sorts by the column whose header is clicked, a filter, and Play, Remove
// and Repair. Shown modally over the main window.
class ChantsWindow {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxChantsWindow";
    enum Column : int { kKind, kId, kFile, kLength, kState, kColumns };

    ChantsWindow(HWND owner, GameFolder game, audio::PreviewPlayer& player,
                 MessageService& messages);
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
    struct Row {
        std::size_t chant;  // index into the catalogue
        std::array<std::string, kColumns> texts;
        double seconds;  // -1 without a WAV file
    };

    void CreateControls();
    void Layout();
    // Fills the list with the rows the filter lets through, in the chosen order.
    void ShowRows();
    bool RowComesFirst(const Row& a, const Row& b) const;
    void SortBy(int column);
    const CatalogueChant* SelectedChant() const;
    void PlaySelected();
    void RemoveSelected();
    void Repair();
    void ShowError(const std::string& text);
    LRESULT OnNotify(const NMHDR& header);

    HWND owner_;
    GameFolder game_;
    audio::PreviewPlayer& player_;
    MessageService& messages_;
    HWND window_ = nullptr;
    UINT dpi_;
    std::unique_ptr<WindowFonts> fonts_;
    Catalogue catalogue_;
    std::vector<Row> rows_;
    int sortColumn_ = kKind;
    bool ascending_ = true;
    bool showing_ = false;
};

}  // namespace stadivox::win32
