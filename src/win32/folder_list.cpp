#include "win32/folder_list.h"

#include <algorithm>

#include "core/text_encoding.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr UINT_PTR kTypingPauseTimer = 1;

int IndentOf(const FolderEntry& entry, UINT dpi) {
    return Scale(main_layout::kFolderDepthIndent * entry.depth, dpi);
}

}  // namespace

FolderList::FolderList(HWND parent, ShellIcons& icons)
    : list_(::CreateWindowExW(0, L"LISTBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                  WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                  LBS_NOINTEGRALHEIGHT | LBS_DISABLENOSCROLL,
                              0, 0, 0, 0, parent, reinterpret_cast<HMENU>(kFolderListId),
                              ::GetModuleHandleW(nullptr), nullptr)),
      icons_(icons),
      moves_([this](const std::vector<FolderEntry>& entries) { ShowEntries(entries); },
             [this](const std::string& folder) {
                 if (onFolderChanged) {
                     onFolderChanged(folder);
                 }
             }) {
    Subclass(list_, this);
}

FolderList::~FolderList() {
    RemoveSubclass<FolderList>(list_);
}

LRESULT FolderList::HandleControlMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            // Enter reaches the list, not the window's default command.
            return WantingEnter(list, wParam, lParam);
        case WM_KEYDOWN: {
            if (wParam == VK_RETURN) {
                ::KillTimer(list, kTypingPauseTimer);
                if (const auto selected = Selected()) {
                    moves_.Confirmed(*selected);
                }
                return 0;
            }
            // The selection changes the key makes (LBN_SELCHANGE, sent to the parent while the
            // key is handled) only select.
            byKeys_ = true;
            const LRESULT result = ::DefSubclassProc(list, message, wParam, lParam);
            byKeys_ = false;
            return result;
        }
        case WM_CHAR:
            // The list box's own search knows only a name's first letter; the typed prefix is
            // searched here instead.
            if (wParam == L'\r') {
                return 0;
            }
            if (wParam >= L' ' && wParam != 0x7F) {
                Typed(static_cast<wchar_t>(wParam));
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kTypingPauseTimer) {
                ::KillTimer(list, kTypingPauseTimer);
                moves_.TypingPaused();
                return 0;
            }
            break;
        default:
            break;
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}

void FolderList::Typed(wchar_t character) {
    if (character >= 0xD800 && character < 0xDC00) {
        highSurrogate_ = character;
        return;
    }
    std::wstring typed;
    if (character >= 0xDC00 && character < 0xE000 && highSurrogate_ != 0) {
        typed.push_back(highSurrogate_);
    }
    highSurrogate_ = 0;
    typed.push_back(character);
    if (const auto found = moves_.Typed(Utf8(typed), Selected())) {
        ::SendMessageW(list_, LB_SETCURSEL, *found, 0);
    }
    ::SetTimer(list_, kTypingPauseTimer, static_cast<UINT>(FolderListMoves::kTypingPause.count()),
               nullptr);
}

std::optional<std::size_t> FolderList::Selected() const {
    const LRESULT selected = ::SendMessageW(list_, LB_GETCURSEL, 0, 0);
    if (selected < 0 || static_cast<std::size_t>(selected) >= moves_.entries().size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(selected);
}

void FolderList::ShowEntries(const std::vector<FolderEntry>& entries) {
    ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    const UINT dpi = DpiOf(list_);
    const HDC dc = ::GetDC(list_);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(list_, WM_GETFONT, 0, 0));
    const HGDIOBJ before = ::SelectObject(dc, font);
    int widest = 0;
    LRESULT currentIndex = -1;
    for (const FolderEntry& entry : entries) {
        const std::wstring shown = Wide(DisplayName(entry.name));
        const LRESULT index =
            ::SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        if (entry.inChain) {
            currentIndex = index;
        }
        SIZE size{};
        ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        widest =
            std::max(widest, IndentOf(entry, dpi) + Scale(24, dpi) + static_cast<int>(size.cx));
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(list_, dc);
    ::SendMessageW(list_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
    ::SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(currentIndex), 0);
    ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list_, nullptr, TRUE);
}

void FolderList::EntryChosen() {
    const auto selected = Selected();
    if (!selected) {
        return;
    }
    ::KillTimer(list_, kTypingPauseTimer);
    if (byKeys_) {
        moves_.SelectedByKeys();
    } else {
        moves_.Clicked(*selected);
    }
}

void FolderList::Draw(const DRAWITEMSTRUCT& item) {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const HDC dc = item.hDC;
    ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const std::vector<FolderEntry>& entries = moves_.entries();
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries.size()) {
        return;
    }
    const FolderEntry& entry = entries[item.itemID];
    const UINT dpi = DpiOf(list_);
    const int indent = IndentOf(entry, dpi);
    icons_.Draw(icons_.OpenFolder(), dc, item.rcItem, indent + Scale(2, dpi));
    RECT text = item.rcItem;
    text.left += indent + Scale(22, dpi);
    const std::wstring shown = Wide(DisplayName(entry.name));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::DrawFocusRect(dc, &item.rcItem);
    }
}

}  // namespace stadivox::win32
