#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stadivox {

// The roots of the drives the user can pick, in the order the drive selector shows them: on
// Windows the removable, fixed, network and CD-ROM drives ("C:\"); elsewhere "/" and the mount
// points of real file systems (no proc, sysfs, tmpfs, overlay and such), sorted.
std::vector<std::string> ListDriveRoots();

// The index of the root that holds `folder`: the longest root it lies in, without regard to
// ASCII case; empty when none does.
std::optional<std::size_t> DriveOf(std::string_view folder, const std::vector<std::string>& roots);

// The folder that choosing a drive moves to: the process's current folder on that drive, which
// Windows keeps for each drive (normally its root); elsewhere the root itself.
std::string FolderOfDrive(std::string_view root);

}  // namespace stadivox
