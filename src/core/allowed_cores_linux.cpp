// The CPUs a Linux process may use: its affinity mask and its cgroup's CPU quota.
#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/allowed_cores.h"

namespace stadivox {
namespace {

// Empty when the file cannot be opened, which lets the callers try paths that may not exist and
// pass over them.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t AffinityCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Can fail when the kernel's mask is larger than cpu_set_t. The machine's count then stands
    // in, and as hardware_concurrency may return 0, it is raised to 1.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) {
        return std::max(1u, std::thread::hardware_concurrency());
    }
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

// The folders from the process's own cgroup up to the hierarchy's root: a quota set on any of
// them holds.
std::vector<std::string> UpToTheRoot(const std::string& mount, std::string path) {
    std::vector<std::string> folders;
    for (;;) {
        folders.push_back(mount + (path == "/" ? "" : path));
        if (path.empty() || path == "/") {
            break;
        }
        // Drops the last part of the path but keeps the leading slash, so "/a" becomes "/" and the
        // loop ends there. For "/a/b" the folders are mount/a/b, mount/a and the mount itself.
        path = path.substr(0, std::max<std::size_t>(1, path.find_last_of('/')));
    }
    return folders;
}

// The smallest quota of the process's cgroups: v2's unified hierarchy, and v1's cpu controller
// wherever it is mounted.
std::optional<std::size_t> QuotaCount() {
    const auto cgroups = ReadSmallFile("/proc/self/cgroup");
    if (!cgroups) {
        return std::nullopt;
    }
    std::optional<std::size_t> cores;
    // Keeps the smallest quota seen so far; an empty one, meaning no quota at that level, changes
    // nothing.
    const auto fewer = [&](std::optional<std::size_t> quota) {
        if (quota && (!cores || *quota < *cores)) {
            cores = quota;
        }
    };
    std::istringstream lines(*cgroups);
    for (std::string line; std::getline(lines, line);) {
        // "hierarchy:controllers:path"
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        // The v2 hierarchy lists no controllers: "0::/user.slice" gives an empty text here and the
        // path "/user.slice".
        if (controllers.empty()) {
            for (const std::string& folder : UpToTheRoot("/sys/fs/cgroup", path)) {
                if (const auto text = ReadSmallFile(folder + "/cpu.max")) {
                    fewer(CoresOfCpuMax(*text));
                }
            }
            continue;
        }
        // The added commas make this match whole names: "cpu,cpuacct" is found, while "cpuset" or
        // "cpuacct" alone is not.
        if (("," + controllers + ",").find(",cpu,") == std::string::npos) {
            continue;
        }
        // Candidate mount points; one that does not exist yields no files and so no quota.
        const std::string mounts[] = {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct",
                                      "/sys/fs/cgroup/" + controllers};
        for (const std::string& mount : mounts) {
            for (const std::string& folder : UpToTheRoot(mount, path)) {
                const auto quota = ReadSmallFile(folder + "/cpu.cfs_quota_us");
                const auto period = ReadSmallFile(folder + "/cpu.cfs_period_us");
                if (quota && period) {
                    fewer(CoresOfCfsQuota(*quota, *period));
                }
            }
        }
    }
    return cores;
}

}  // namespace

// The quota can only lower the affinity's count: with 8 CPUs in the mask and a quota of 150000 per
// 100000, the result is 2.
std::size_t AllowedCoreCount() {
    std::size_t cores = AffinityCount();
    if (const auto quota = QuotaCount()) {
        cores = std::min(cores, *quota);
    }
    return std::max<std::size_t>(1, cores);
}

}  // namespace stadivox
