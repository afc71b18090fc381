#pragma once

#include <cstddef>
#include <cstdio>

namespace stadivox::cli {

// A one-line progress bar on standard error, redrawn in place; nothing at all when standard
// error is not a terminal, so that logs and scripts get only the results.
class TerminalProgress {
public:
    explicit TerminalProgress(std::FILE* stream = stderr);
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;
    // Ends the bar's line.
    ~TerminalProgress();

    void Show(std::size_t done, std::size_t total);

private:
    std::FILE* stream_;
    bool terminal_;
    bool drawn_ = false;
    int lastPercent_ = -1;
};

}  // namespace stadivox::cli
