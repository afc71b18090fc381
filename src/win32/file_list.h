#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/shell_icons.h"

namespace stadivox::win32 {

// The audio files of one folder in an owner-drawn list box: files only, names matching the mask
// without regard to case, alphabetical, each with the shell's icon for its type, silver with
// navy text. Nothing is selected after reading. As in any list box, only the left mouse button
// selects and double-clicks; the parent gets LBN_SELCHANGE and LBN_DBLCLK. Enter and Space on
// the selected file send LBN_DBLCLK too. A file's menu is asked for with a right click on it
// (the selection stays as it was) or, for the selected file, the menu key or Shift+F10. F5 reads
// the folder again; so does the main window when it is activated (files copied in meanwhile).
class FileList {
public:
    FileList(HWND parent, ShellIcons& icons);
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    ~FileList();

    HWND hwnd() const { return list_; }
    void ReadFolder(const std::string& folder);
    // Reads the shown folder again, keeping the selected file selected while it is there.
    void Refresh();
    // The selected file's full path exactly as stored on disk; empty when none is selected.
    std::string SelectedFilePath() const;
    // The names as stored on disk, in the list's order.
    const std::vector<std::string>& names() const { return names_; }

    void Draw(const DRAWITEMSTRUCT& item);
    HBRUSH background() const { return background_; }

    LRESULT HandleControlMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

    // Told when the user asks for a file's menu: the file's path as stored on disk, and where on
    // the screen the menu goes.
    std::function<void(const std::string& path, POINT at)> onMenuRequested;

private:
    // Shows the names, none selected.
    void Show(std::vector<std::string> names);
    // The menu of the file at `index` (of the selected file when -1), at `at` (below the item
    // when the keyboard asked).
    void RequestMenu(LRESULT index, std::optional<POINT> at);

    HWND list_;
    ShellIcons& icons_;
    HBRUSH background_;
    std::string folder_;
    std::vector<std::string> names_;
    std::vector<int> iconIndexes_;
};

}  // namespace stadivox::win32
