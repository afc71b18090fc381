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

// What the holder wrote after the lock file's first byte, which its lock covers.
std::optional<LockHolder> ReadHolder(HANDLE handle) {
    char text[256];
    OVERLAPPED at{};
    at.Offset = 1;
    DWORD count = 0;
    if (!::ReadFile(handle, text, sizeof text, &count, &at) || count == 0) {
        return std::nullopt;
    }
    return ParseLockHolder(std::string_view(text, count));
}

}  // namespace

std::uint64_t CurrentProcessId() {
    return ::GetCurrentProcessId();
}

void GameLock::WriteHolder() const {
    // After the first byte, which the lock covers; a lock file this user may not write says
    // nothing.
    const std::string text = LockHolderText(ThisProgramAsHolder(steps_));
    const HANDLE handle = Native(handle_);
    OVERLAPPED at{};
    at.Offset = 1;
    DWORD written = 0;
    if (::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, &at) &&
        written == text.size()) {
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(1 + text.size());
        if (::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) {
            ::SetEndOfFile(handle);
        }
    }
}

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
                                              std::chrono::milliseconds wait,
                                              const LockWaitNotice& onWaiting) {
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
    LockWait waiting(wait, onWaiting);
    for (;;) {
        OVERLAPPED at{};
        if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &at)) {
            lock.WriteHolder();
            return lock;
        }
        if (::GetLastError() != ERROR_LOCK_VIOLATION && ::GetLastError() != ERROR_IO_PENDING) {
            return std::unexpected(
                LockFailure{LockProblem::CannotLock,
                            FileSystemError(LastSystemError(), "Cannot lock", path).what()});
        }
        if (!waiting.KeepWaiting(ReadHolder(handle))) {
            return std::unexpected(LockFailure{LockProblem::Busy, GameBusyMessage(game)});
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace stadivox
