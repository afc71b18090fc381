// The game's lock on Windows: LockFileEx on the first byte of the lock file, polled so that
// the wait has an end.
#include <windows.h>

#include <thread>
#include <utility>

#include "core/game_lock.h"
#include "core/windows_error.h"

namespace stadivox {
namespace {

constexpr std::chrono::milliseconds kPollInterval{10};

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

void GameLock::Release() noexcept {
    if (handle_ != kNoHandle) {
        const HANDLE handle = Native(std::exchange(handle_, kNoHandle));
        // Unlocked at once: closing alone frees the lock only when the system gets to it.
        OVERLAPPED at{};
        ::UnlockFileEx(handle, 0, 1, 0, &at);
        ::CloseHandle(handle);
    }
}

std::expected<GameLock, LockFailure> LockGame(const GameFolder& game,
                                              std::chrono::milliseconds wait) {
    const fs::path path = LockFileOf(game);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        handle = ::CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(
            LockFailure{LockProblem::CannotLock,
                        FileSystemError(LastSystemError(), "Cannot lock", path).what()});
    }
    GameLock lock(reinterpret_cast<std::intptr_t>(handle));
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED at{};
        if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &at)) {
            return lock;
        }
        if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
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
