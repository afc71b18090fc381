#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace stadivox {

// How many CPUs this process may run on, at least one: the CPUs of its affinity (taskset, a
// container's cpuset, Windows' process affinity mask) and, on Linux, no more than its cgroup's
// CPU quota allows. The machine's core count alone overstates both, and threads beyond them
// only wait for each other.
std::size_t AllowedCoreCount();

// The CPUs a cgroup's quota gives, rounded up: from cgroup v2's cpu.max ("max 100000",
// "150000 100000") or v1's cpu.cfs_quota_us and cpu.cfs_period_us (a quota of -1 is none).
// Empty when there is no quota or the text is not one.
std::optional<std::size_t> CoresOfCpuMax(std::string_view cpuMax);
std::optional<std::size_t> CoresOfCfsQuota(std::string_view quota, std::string_view period);

}  // namespace stadivox
