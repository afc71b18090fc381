#pragma once

#include <ostream>

namespace stadivox::cli {

inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;  // something failed, or check found something
inline constexpr int kUsage = 2;

// Runs one command line: results on `out`, messages on `err`; returns the exit status.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace stadivox::cli
