#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "win32/folder_dialog.h"

namespace stadivox::win32 {

// The game folder: a one-line edit with a browse button at its right end. Whatever is pasted
// or set keeps only its first line (a path copied from a terminal often ends in a line break).
// The button follows the edit in Tab order, so the folder dialog opens without a mouse too.
class FolderEdit {
public:
    FolderEdit(HWND parent, FolderDialog& dialog);
    FolderEdit(const FolderEdit&) = delete;
    FolderEdit& operator=(const FolderEdit&) = delete;
    ~FolderEdit();

    HWND edit() const { return edit_; }
    HWND button() const { return button_; }
    std::string Text() const;
    void SetText(std::string_view utf8);

    // Opens the folder dialog at the edit's folder, or at the current drive's root when the
    // text names no folder; the chosen folder replaces the text, Cancel keeps it.
    void Browse();

    LRESULT HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND edit_;
    HWND button_;
    FolderDialog& dialog_;
};

// The text on the clipboard, UTF-8; empty when it holds none.
std::string ClipboardText(HWND owner);

}  // namespace stadivox::win32
