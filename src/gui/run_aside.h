#pragma once

#include <functional>

namespace stadivox::qt {

// Runs `work` on a thread of its own while this thread serves its events in a loop of its own,
// and returns when the work has ended. The work returns its failures as values; anything it
// throws is dropped here, so nothing ends the program.
void RunAsideInEventLoop(const std::function<void()>& work);

}  // namespace stadivox::qt
