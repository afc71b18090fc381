#include "win32/folder_edit.h"

#include <commctrl.h>

#include "core/file_system.h"
#include "core/text_encoding.h"
#include "win32/layout.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {

std::string ClipboardText(HWND owner) {
    if (!::OpenClipboard(owner)) {
        return {};
    }
    std::string text;
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data)); wide != nullptr) {
            text = Utf8(wide);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

FolderEdit::FolderEdit(HWND parent, FolderDialog& dialog)
    : edit_(::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 0,
                              0, 0, parent, reinterpret_cast<HMENU>(kGameFolderEditId),
                              ::GetModuleHandleW(nullptr), nullptr)),
      button_(::CreateWindowExW(
          0, L"BUTTON", L"...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
          parent, reinterpret_cast<HMENU>(kBrowseButtonId), ::GetModuleHandleW(nullptr), nullptr)),
      dialog_(dialog) {
    Subclass(edit_, this);
}

FolderEdit::~FolderEdit() {
    RemoveSubclass<FolderEdit>(edit_);
}

std::string FolderEdit::Text() const {
    return WindowTextUtf8(edit_);
}

void FolderEdit::SetText(std::string_view utf8) {
    SetWindowTextUtf8(edit_, utf8);
}

void FolderEdit::Browse() {
    std::string start = Text();
    if (start.empty() || !IsExistingFolder(PathFromUtf8(start))) {
        std::error_code error;
        start = Utf8FromPath(fs::current_path(error).root_path());
    }
    if (const auto chosen = dialog_.ChooseFolder(::GetAncestor(edit_, GA_ROOT), start)) {
        SetText(*chosen);
    }
}

LRESULT FolderEdit::HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PASTE: {
            const std::wstring line = Wide(FirstLine(ClipboardText(window)));
            ::SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
            return 0;
        }
        case WM_SETTEXT:
            if (lParam != 0) {
                const std::wstring line =
                    Wide(FirstLine(Utf8(reinterpret_cast<const wchar_t*>(lParam))));
                return ::DefSubclassProc(window, message, wParam,
                                         reinterpret_cast<LPARAM>(line.c_str()));
            }
            break;
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace stadivox::win32
