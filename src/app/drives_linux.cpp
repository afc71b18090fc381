#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "app/drives.h"

namespace stadivox {
namespace {

// File systems that hold no user files: the kernel's views, memory and container layers.
const std::set<std::string, std::less<>> kPseudoFileSystems = {
    "proc",       "sysfs",      "tmpfs",    "devtmpfs",    "devpts",         "cgroup",    "cgroup2",
    "overlay",    "securityfs", "debugfs",  "tracefs",     "mqueue",         "hugetlbfs", "pstore",
    "bpf",        "fusectl",    "configfs", "autofs",      "binfmt_misc",    "nsfs",      "ramfs",
    "rpc_pipefs", "efivarfs",   "squashfs", "fuse.portal", "fuse.gvfsd-fuse"};

// The mount table writes a space, tab, newline and backslash in a path as "\" and three octal
// digits.
std::string UnescapeMountPath(std::string_view text) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            text.substr(i + 1, 3).find_first_not_of("01234567") == std::string_view::npos) {
            path += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                      (text[i + 3] - '0'));
            i += 3;
        } else {
            path += text[i];
        }
    }
    return path;
}

}  // namespace

std::vector<std::string> ListDriveRoots() {
    std::vector<std::string> roots = {"/"};
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        std::string type;
        if (!(fields >> device >> mountPoint >> type) || kPseudoFileSystems.contains(type)) {
            continue;
        }
        std::string root = UnescapeMountPath(mountPoint);
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) {
            roots.push_back(std::move(root));
        }
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

std::string FolderOfDrive(std::string_view root) {
    return std::string(root);
}

}  // namespace stadivox
