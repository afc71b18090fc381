// The game's lock on POSIX: flock on the lock file, polled so that the wait has an end.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "core/game_lock.h"

namespace stadivox {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

// What the holder wrote after the lock file's first byte.
std::optional<LockHolder> ReadHolder(int fd) {
    char text[256];
    const ssize_t count = ::pread(fd, text, sizeof text, 1);
    if (count <= 0) {
        return std::nullopt;
    }
    return ParseLockHolder(std::string_view(text, static_cast<std::size_t>(count)));
}

}  // namespace

std::uint64_t CurrentProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

void GameLock::WriteHolder() const {
    // The first byte stays as it is (the one Windows locks); a lock file this user may not write
    // (made by another) simply says nothing.
    const std::string text = " " + LockHolderText(ThisProgramAsHolder(steps_));
    const int fd = static_cast<int>(handle_);
    if (::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(text.size())));
    }
}

void GameLock::Release() noexcept {
    if (handle_ != kNoHandle) {
        // Closing the last descriptor releases the flock.
        ::close(static_cast<int>(std::exchange(handle_, kNoHandle)));
    }
}

std::expected<GameLock, LockFailure> LockGame(const GameFolder& game,
                                              std::chrono::milliseconds wait,
                                              const LockWaitNotice& onWaiting) {
    const fs::path path = LockFileOf(game);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const std::error_code openError = LastSystemError();
    if (fd < 0 && errno == EACCES) {
        // Made by another user: a lock needs no write right to the file.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        return std::unexpected(LockFailure{LockProblem::CannotLock,
                                           FileSystemError(openError, "Cannot lock", path).what()});
    }
    GameLock lock(fd);
    LockWait waiting(wait, onWaiting);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.WriteHolder();
            return lock;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return std::unexpected(
                LockFailure{LockProblem::CannotLock,
                            FileSystemError(LastSystemError(), "Cannot lock", path).what()});
        }
        if (!waiting.KeepWaiting(ReadHolder(fd))) {
            return std::unexpected(LockFailure{LockProblem::Busy, GameBusyMessage(game)});
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace stadivox
