#pragma once

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>
#include <string_view>

namespace stadivox::win32 {

// The shell's small icons, as Explorer shows them: indexes into the system image list.
class ShellIcons {
public:
    HIMAGELIST imageList() const;
    int Drive(std::wstring_view root) const;
    int OpenFolder() const;
    // One icon per file type, asked for by the name alone (the file is not read): asking the
    // shell for each of thousands of files is slow.
    int File(std::wstring_view name);

    // Draws an icon of the list centred vertically in `box` at its left plus `indent`.
    void Draw(int icon, HDC dc, const RECT& box, int indent) const;

private:
    std::map<std::wstring, int> fileIcons_;
};

}  // namespace stadivox::win32
