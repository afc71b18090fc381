#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/folder_list_moves.h"
#include "app/folder_listing.h"
#include "win32/shell_icons.h"

namespace stadivox::win32 {

// The folder list: the root of the current folder's drive, each folder on the way down to the
// current folder, and the current folder's subfolders, each with the shell's open-folder icon and
// indented by its depth. The indent is drawn, not put into the text, so typing a folder's first
// letters finds it. Selecting an entry in any way (a click, the arrow keys, typed letters) moves
// to it at once; a folder that cannot be entered leaves the list where it was.
class FolderList {
public:
    FolderList(HWND parent, ShellIcons& icons);

    HWND hwnd() const { return list_; }

    // Moves to the folder, makes it the process's current folder and tells onFolderChanged.
    // False, and nothing changes, when the folder cannot be entered.
    bool MoveTo(const fs::path& folder) { return moves_.MoveTo(folder); }
    // UTF-8, with no trailing separator except for a drive's root.
    const std::string& currentFolder() const { return moves_.current(); }
    const std::vector<FolderEntry>& entries() const { return entries_; }

    // The parent passes the list's LBN_SELCHANGE here.
    void EntryChosen();
    void Draw(const DRAWITEMSTRUCT& item);

    std::function<void(const std::string& folder)> onFolderChanged;

private:
    void ShowEntries(std::vector<FolderEntry> entries);

    HWND list_;
    ShellIcons& icons_;
    std::vector<FolderEntry> entries_;
    FolderListMoves moves_;
};

}  // namespace stadivox::win32
