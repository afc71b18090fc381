/*
 * Shares numbered parts among the calling thread and as many helper threads as core leases allow.
 * All of them run the same loop, drawing indices from one atomic counter until it passes the count
 * or a part fails.
 */
#include "audio/free_cores.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "core/decoding_cores.h"

namespace stadivox::audio {

bool RunOnFreeCores(std::size_t count, const std::function<void(std::size_t)>& part) {
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> failed = false;
    const auto work = [&]() noexcept {
        try {
            // With three parts and two threads, the draws 0, 1 and 2 run; 3 and 4 end the loops.
            for (std::size_t i = next++; i < count && !failed; i = next++) {
                part(i);
            }
        } catch (const std::exception&) {
            failed = true;
        }
    };
    {
        // Leaving this scope joins the helpers, which use `work` and the counters by reference,
        // before `failed` is read.
        std::vector<std::jthread> helpers;
        const std::size_t wanted = std::min(DecodingCoreCount(), count);
        // The calling thread counts as one: three parts on four cores ask for two helpers.
        while (helpers.size() + 1 < wanted) {
            auto lease = CoreLease::TryTakeForHelper();
            if (!lease) {
                break;
            }
            try {
                // The closure owns the lease, so the core stays taken while its helper works.
                helpers.emplace_back([&work, lease = std::move(*lease)] { work(); });
            } catch (const std::system_error&) {
                break;  // no thread to be had: the threads there are do the parts
            }
        }
        work();
    }
    return !failed;
}

}  // namespace stadivox::audio
