#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace stadivox::win32 {

// Picks a folder with the system's folder dialog; a seam so that tests can answer it.
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // The chosen folder (UTF-8), empty when the user cancels.
    virtual std::optional<std::string> ChooseFolder(HWND owner, const std::string& start) = 0;
};

// The shell's own folder picker: IFileOpenDialog with FOS_PICKFOLDERS, opened at `start`.
class SystemFolderDialog final : public FolderDialog {
public:
    std::optional<std::string> ChooseFolder(HWND owner, const std::string& start) override;
};

}  // namespace stadivox::win32
