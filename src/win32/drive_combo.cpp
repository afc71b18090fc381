#include "win32/drive_combo.h"

#include <commctrl.h>

#include "app/drives.h"
#include "core/text_encoding.h"
#include "win32/layout.h"
#include "win32/wide_text.h"

namespace stadivox::win32 {

DriveCombo::DriveCombo(HWND parent, ShellIcons& icons, const RECT& bounds)
    : combo_(::CreateWindowExW(
          0, WC_COMBOBOXEXW, L"",
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST,
          bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
          reinterpret_cast<HMENU>(kDriveComboId), ::GetModuleHandleW(nullptr), nullptr)),
      icons_(icons) {
    ::SendMessageW(combo_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(icons_.imageList()));
}

int DriveCombo::shownIndex() const {
    return static_cast<int>(::SendMessageW(combo_, CB_GETCURSEL, 0, 0));
}

void DriveCombo::Refresh() {
    roots_ = ListDriveRoots();
    ::SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        std::wstring text = Wide(DisplayName(roots_[i]));
        const int icon = icons_.Drive(text);
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = static_cast<INT_PTR>(i);
        item.pszText = text.data();
        item.iImage = icon;
        item.iSelectedImage = icon;
        ::SendMessageW(combo_, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    ShowDriveOf(shownFolder_);
}

void DriveCombo::ShowDriveOf(const std::string& folder) {
    shownFolder_ = folder;
    const auto drive = DriveOf(folder, roots_);
    ::SendMessageW(combo_, CB_SETCURSEL,
                   drive ? static_cast<WPARAM>(*drive) : static_cast<WPARAM>(-1), 0);
}

void DriveCombo::Choose(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= roots_.size()) {
        return;
    }
    if (onDriveChosen) {
        onDriveChosen(roots_[static_cast<std::size_t>(index)]);
    }
    // A drive that could not be entered: show the folder list's drive again.
    ShowDriveOf(shownFolder_);
}

void DriveCombo::OnCommand(WORD code) {
    switch (code) {
        case CBN_DROPDOWN:
            Refresh();
            break;
        case CBN_SELENDOK:
            Choose(shownIndex());
            break;
        case CBN_SELCHANGE:
            // The arrow keys on the closed list choose at once; with the list open, the choice
            // comes with CBN_SELENDOK.
            if (::SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0) == FALSE) {
                Choose(shownIndex());
            }
            break;
        default:
            break;
    }
}

}  // namespace stadivox::win32
