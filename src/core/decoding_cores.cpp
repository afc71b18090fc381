#include "core/decoding_cores.h"

#include <atomic>
#include <utility>

#include "core/allowed_cores.h"

namespace stadivox {
namespace {

std::atomic<std::ptrdiff_t>& FreeCores() {
    static std::atomic<std::ptrdiff_t> free{static_cast<std::ptrdiff_t>(DecodingCoreCount())};
    return free;
}

bool TakeOne() {
    std::ptrdiff_t free = FreeCores().load();
    while (free > 0) {
        if (FreeCores().compare_exchange_weak(free, free - 1)) {
            return true;
        }
    }
    return false;
}

thread_local bool threadHoldsCore = false;

}  // namespace

std::size_t DecodingCoreCount() {
    // Counted once: the pool of cores to lend is sized by it for the whole run.
    static const std::size_t cores = AllowedCoreCount();
    return cores;
}

std::optional<CoreLease> CoreLease::TryTakeForThisThread() {
    if (threadHoldsCore || !TakeOne()) {
        return std::nullopt;
    }
    threadHoldsCore = true;
    return CoreLease(true);
}

std::optional<CoreLease> CoreLease::TryTakeForHelper() {
    if (!TakeOne()) {
        return std::nullopt;
    }
    return CoreLease(false);
}

CoreLease::CoreLease(CoreLease&& other) noexcept
    : active_(std::exchange(other.active_, false)), marksThread_(other.marksThread_) {}

CoreLease::~CoreLease() {
    if (active_) {
        if (marksThread_) {
            threadHoldsCore = false;
        }
        FreeCores().fetch_add(1);
    }
}

}  // namespace stadivox
