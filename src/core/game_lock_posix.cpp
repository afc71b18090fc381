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

}  // namespace

void GameLock::Release() noexcept {
    if (handle_ != kNoHandle) {
        // Closing the last descriptor releases the flock.
        ::close(static_cast<int>(std::exchange(handle_, kNoHandle)));
    }
}

std::expected<GameLock, LockFailure> LockGame(const GameFolder& game,
                                              std::chrono::milliseconds wait) {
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
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return lock;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return std::unexpected(
                LockFailure{LockProblem::CannotLock,
                            FileSystemError(LastSystemError(), "Cannot lock", path).what()});
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(LockFailure{LockProblem::Busy, GameBusyMessage(game)});
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace stadivox
