#pragma once

#include <cstddef>
#include <optional>

namespace stadivox {

// The machine's cores lent to the threads that decode: a worker of a batch holds one while it
// has files, and a long MPEG file borrows what is free for its pieces, so that files and pieces
// together never run more decoding threads than there are cores.
class CoreLease {
public:
    // A core, when one is free and this thread holds none yet.
    static std::optional<CoreLease> TryTakeForThisThread();
    // A core for a thread that helps another decode, when one is free.
    static std::optional<CoreLease> TryTakeForHelper();

    CoreLease(CoreLease&& other) noexcept;
    CoreLease& operator=(CoreLease&&) = delete;
    CoreLease(const CoreLease&) = delete;
    ~CoreLease();

private:
    explicit CoreLease(bool marksThread) : active_(true), marksThread_(marksThread) {}

    bool active_ = false;
    bool marksThread_ = false;
};

// How many cores there are to lend: the cores this process may run on (AllowedCoreCount), at
// least one.
std::size_t DecodingCoreCount();

}  // namespace stadivox
