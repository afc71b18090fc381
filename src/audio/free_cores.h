#pragma once

#include <cstddef>
#include <functional>

namespace stadivox::audio {

// Runs part(0) to part(count - 1) on this thread and on the cores that are free (CoreLease), each
// part once, and returns when all have run. Whatever a part throws is caught; false then, and
// parts not yet begun are left.
bool RunOnFreeCores(std::size_t count, const std::function<void(std::size_t)>& part);

}  // namespace stadivox::audio
