#include <windows.h>

#include "core/drives.h"

namespace stadivox {

std::vector<std::string> ListDriveRoots() {
    std::vector<std::string> roots;
    const DWORD drives = ::GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if ((drives & (1u << letter)) == 0) {
            continue;
        }
        const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        switch (::GetDriveTypeA(root.c_str())) {
            case DRIVE_REMOVABLE:
            case DRIVE_FIXED:
            case DRIVE_REMOTE:
            case DRIVE_CDROM:
                roots.push_back(root);
                break;
            default:
                break;
        }
    }
    return roots;
}

}  // namespace stadivox
