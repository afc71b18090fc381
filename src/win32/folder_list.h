#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_list_moves.h"
#include "app/folder_listing.h"
#include "win32/shell_icons.h"

namespace stadivox::win32 {

// The folder list: the root of the current folder's drive, each folder on the way down to the
// current folder, and the current folder's subfolders, each with the shell's open-folder icon and
// indented by its depth. The indent is drawn, not put into the text, so typing a folder's first
// letters finds it. A click moves to an entry at once; the arrow keys and typed letters only
// select one, and the list moves on Enter or once the typing pauses (FolderListMoves). A folder
// that cannot be entered leaves the list where it was.
class FolderList {
public:
    FolderList(HWND parent, ShellIcons& icons);
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;
    ~FolderList();

    HWND hwnd() const { return list_; }

    // Moves to the folder, makes it the process's current folder and tells onFolderChanged.
    // False, and nothing changes, when the folder cannot be entered.
    bool MoveTo(const fs::path& folder) { return moves_.MoveTo(folder); }
    // UTF-8, with no trailing separator except for a drive's root.
    const std::string& currentFolder() const { return moves_.current(); }
    const std::vector<FolderEntry>& entries() const { return moves_.entries(); }

    // The parent passes the list's LBN_SELCHANGE and LBN_DBLCLK here.
    void EntryChosen();
    void Draw(const DRAWITEMSTRUCT& item);

    LRESULT HandleControlMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    std::function<void(const std::string& folder)> onFolderChanged;

private:
    void ShowEntries(const std::vector<FolderEntry>& entries);
    void Typed(wchar_t character);
    std::optional<std::size_t> Selected() const;

    HWND list_;
    ShellIcons& icons_;
    FolderListMoves moves_;
    bool byKeys_ = false;  // a key is being handled: what it selects waits for Enter
    wchar_t highSurrogate_ = 0;
};

}  // namespace stadivox::win32
