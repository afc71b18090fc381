#include "win32/file_list.h"

#include <windowsx.h>

#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kNavy = RGB(0, 0, 128);

}  // namespace

FileList::FileList(HWND parent, ShellIcons& icons)
    : list_(::CreateWindowExW(0, L"LISTBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP |
                                  LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                  LBS_NOINTEGRALHEIGHT,
                              0, 0, 0, 0, parent, reinterpret_cast<HMENU>(kFileListId),
                              ::GetModuleHandleW(nullptr), nullptr)),
      icons_(icons),
      background_(::CreateSolidBrush(kSilver)) {
    Subclass(list_, this);
}

FileList::~FileList() {
    RemoveSubclass<FileList>(list_);
    ::DeleteObject(background_);
}

LRESULT FileList::HandleControlMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto confirms = [](WPARAM key) { return key == VK_RETURN || key == VK_SPACE; };
    const auto asksForMenu = [](WPARAM key) {
        return key == VK_APPS || (key == VK_F10 && (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
    };
    switch (message) {
        case WM_GETDLGCODE:
            // Enter reaches the list, not the window's default command.
            return WantingEnter(list, wParam, lParam);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            // The keys of the menu are taken here, pressed (Shift+F10 arrives as a system key)
            // and released: the system's own answer to them, on either, would ask for the menu
            // a second time.
            if (asksForMenu(wParam)) {
                RequestMenu(-1, std::nullopt);
                return 0;
            }
            if (message == WM_SYSKEYDOWN) {
                break;
            }
            if (wParam == VK_F5) {
                Refresh();
                return 0;
            }
            // Enter and Space on a file do what a double click does, so a chant can be
            // installed without a mouse.
            if (confirms(wParam)) {
                if (::SendMessageW(list, LB_GETCURSEL, 0, 0) >= 0) {
                    ::SendMessageW(::GetParent(list), WM_COMMAND,
                                   MAKEWPARAM(kFileListId, LBN_DBLCLK),
                                   reinterpret_cast<LPARAM>(list));
                }
                return 0;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (asksForMenu(wParam)) {
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (lParam == -1) {
                RequestMenu(-1, std::nullopt);
            } else {
                POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                POINT inList = at;
                ::ScreenToClient(list, &inList);
                const LRESULT found =
                    ::SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(inList.x, inList.y));
                // The high word says the point lies outside every item.
                if (HIWORD(found) == 0) {
                    RequestMenu(LOWORD(found), at);
                }
            }
            return 0;
        case WM_CHAR:
            // Their characters would look for a name starting with them.
            if (wParam == L'\r' || wParam == L' ') {
                return 0;
            }
            break;
        default:
            break;
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}

void FileList::ReadFolder(const std::string& folder) {
    folder_ = folder;
    Show(ListMatchingFiles(PathFromUtf8(folder), kAudioMask));
}

void FileList::Show(std::vector<std::string> names) {
    names_ = std::move(names);
    iconIndexes_.clear();
    ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(list_, LB_INITSTORAGE, names_.size(), static_cast<LPARAM>(names_.size() * 32));
    for (const std::string& name : names_) {
        const std::wstring shown = Wide(DisplayName(name));
        iconIndexes_.push_back(icons_.File(shown));
        ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    ::SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list_, nullptr, TRUE);
}

void FileList::Refresh() {
    const LRESULT selected = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
    const LRESULT top = ::SendMessageW(list_, LB_GETTOPINDEX, 0, 0);
    const std::string kept = selected >= 0 && static_cast<std::size_t>(selected) < names_.size()
                                 ? names_[static_cast<std::size_t>(selected)]
                                 : std::string();
    std::vector<std::string> now = ListMatchingFiles(PathFromUtf8(folder_), kAudioMask);
    if (now == names_) {
        return;
    }
    Show(std::move(now));
    ::SendMessageW(list_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    for (std::size_t i = 0; !kept.empty() && i < names_.size(); ++i) {
        if (names_[i] == kept) {
            ::SendMessageW(list_, LB_SETCURSEL, i, 0);
        }
    }
}

std::string FileList::SelectedFilePath() const {
    const LRESULT selected = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
    if (selected < 0 || static_cast<std::size_t>(selected) >= names_.size()) {
        return {};
    }
    return WithTrailingSeparator(folder_) + names_[static_cast<std::size_t>(selected)];
}

void FileList::RequestMenu(LRESULT index, std::optional<POINT> at) {
    if (index < 0) {
        index = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
    }
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size() || !onMenuRequested) {
        return;
    }
    if (!at) {
        RECT item{};
        ::SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&item));
        POINT below{item.left + (item.right - item.left) / 2, item.bottom};
        ::ClientToScreen(list_, &below);
        at = below;
    }
    onMenuRequested(WithTrailingSeparator(folder_) + names_[static_cast<std::size_t>(index)], *at);
}

void FileList::Draw(const DRAWITEMSTRUCT& item) {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const HDC dc = item.hDC;
    const HBRUSH fill = selected ? ::GetSysColorBrush(COLOR_HIGHLIGHT) : background_;
    ::FillRect(dc, &item.rcItem, fill);
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= names_.size()) {
        return;
    }
    const UINT dpi = DpiOf(list_);
    icons_.Draw(iconIndexes_[item.itemID], dc, item.rcItem, Scale(2, dpi));
    RECT text = item.rcItem;
    text.left += Scale(22, dpi);
    const std::wstring shown = Wide(DisplayName(names_[item.itemID]));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : kNavy);
    ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::DrawFocusRect(dc, &item.rcItem);
    }
}

}  // namespace stadivox::win32
