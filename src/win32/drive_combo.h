#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/shell_icons.h"

namespace stadivox::win32 {

// The drives the user can pick (removable, fixed, network and CD-ROM), each with the shell's
// icon, in an extended combo box. The list is read again each time it drops down and whenever
// the parent hears that a volume came or went.
class DriveCombo {
public:
    // `bounds` is the selection field with the dropped list below it, in the parent's pixels: a
    // combo box takes the height of its list from the height it is created with.
    DriveCombo(HWND parent, ShellIcons& icons, const RECT& bounds);

    HWND hwnd() const { return combo_; }
    const std::vector<std::string>& roots() const { return roots_; }
    // The index of the drive shown, or -1.
    int shownIndex() const;

    void Refresh();
    // Shows the drive that holds `folder`.
    void ShowDriveOf(const std::string& folder);
    // Chooses the drive at `index` as the user does.
    void Choose(int index);

    // The parent passes the combo box's notifications here.
    void OnCommand(WORD code);

    std::function<void(const std::string& root)> onDriveChosen;

private:
    HWND combo_;
    ShellIcons& icons_;
    std::vector<std::string> roots_;
    std::string shownFolder_;
};

}  // namespace stadivox::win32
