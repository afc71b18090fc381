#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win32/shell_icons.h"

namespace stadivox::win32 {

// The audio files of one folder in an owner-drawn list box: files only, names matching the mask
// without regard to case, alphabetical, each with the shell's icon for its type, silver with
// navy text. Nothing is selected after reading. As in any list box, only the left mouse button
// selects and double-clicks; the parent gets LBN_SELCHANGE and LBN_DBLCLK. Enter and Space on
// the selected file send LBN_DBLCLK too.
class FileList {
public:
    FileList(HWND parent, ShellIcons& icons);
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    ~FileList();

    HWND hwnd() const { return list_; }
    void ReadFolder(const std::string& folder);
    // The selected file's full path exactly as stored on disk; empty when none is selected.
    std::string SelectedFilePath() const;
    // The names as stored on disk, in the list's order.
    const std::vector<std::string>& names() const { return names_; }

    void Draw(const DRAWITEMSTRUCT& item);
    HBRUSH background() const { return background_; }

    LRESULT HandleControlMessage(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND list_;
    ShellIcons& icons_;
    HBRUSH background_;
    std::string folder_;
    std::vector<std::string> names_;
    std::vector<int> iconIndexes_;
};

}  // namespace stadivox::win32
