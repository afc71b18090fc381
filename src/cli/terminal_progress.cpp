#include "cli/terminal_progress.h"

#include <string>

#ifdef _WIN32
#include <io.h>
#define STADIVOX_ISATTY _isatty
#define STADIVOX_FILENO _fileno
#else
#include <unistd.h>
#define STADIVOX_ISATTY isatty
#define STADIVOX_FILENO fileno
#endif

namespace stadivox::cli {
namespace {

constexpr int kWidth = 30;

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* stream)
    : stream_(stream), terminal_(STADIVOX_ISATTY(STADIVOX_FILENO(stream)) != 0) {}

TerminalProgress::~TerminalProgress() {
    if (drawn_) {
        std::fputc('\n', stream_);
    }
}

void TerminalProgress::Show(std::size_t done, std::size_t total) {
    if (!terminal_ || total == 0) {
        return;
    }
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == lastPercent_) {
        return;
    }
    lastPercent_ = percent;
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kWidth - filled), '-');
    std::fprintf(stream_, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stream_);
    drawn_ = true;
}

}  // namespace stadivox::cli
