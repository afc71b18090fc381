// The CPUs a Windows process may use: its affinity mask (start /affinity, a job object).
#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "core/allowed_cores.h"

namespace stadivox {

std::size_t AllowedCoreCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) {
        return std::max(1u, std::thread::hardware_concurrency());
    }
    // A process in one processor group of at most 64 CPUs sees them all in its mask.
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
}

}  // namespace stadivox
