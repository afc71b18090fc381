#include <windows.h>

#include <vector>

#include "app/drives.h"
#include "core/file_system.h"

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

std::string FolderOfDrive(std::string_view root) {
    // "D:" without a separator names the current folder of drive D.
    const std::wstring drive = PathFromUtf8(root.substr(0, 2)).wstring();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFullPathNameW(drive.c_str(), static_cast<DWORD>(buffer.size()),
                                                buffer.data(), nullptr);
        if (length == 0) {
            return std::string(root);
        }
        if (length < buffer.size()) {
            return Utf8FromPath(fs::path(std::wstring(buffer.data(), length)));
        }
        buffer.resize(length);
    }
}

}  // namespace stadivox
