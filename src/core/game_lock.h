#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/file_system.h"
#include "core/game_folder.h"

namespace stadivox {

// The lock file beside the game's match-sounds list ("match_sounds.cfg.lock"). It is made once
// and never removed: removing a lock file lets two programs hold two different locks.
inline constexpr std::string_view kLockFileSuffix = ".lock";

// How long a program waits for another one to finish with the game before it gives up.
inline constexpr std::chrono::milliseconds kGameLockWait{5000};

// One program's hold on a game's chants: every program that reads the list to change it, or
// appends to it, holds this from the read to the last write, so no change is lost to another
// one made meanwhile. Windows and command lines alike: flock on POSIX, LockFileEx on Windows,
// both released by the system when a program dies.
// Why the game's lock was not taken.
enum class LockProblem {
    Busy,        // another program kept it for the whole wait
    CannotLock,  // the lock file cannot be opened or locked (the system's message)
};

struct LockFailure {
    LockProblem problem;
    std::string message;  // for the user: GameBusyMessage, or the system's message
};

class GameLock {
public:
    GameLock(GameLock&& other) noexcept;
    GameLock& operator=(GameLock&& other) noexcept;
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;
    ~GameLock();

private:
    friend std::expected<GameLock, LockFailure> LockGame(const GameFolder&,
                                                         std::chrono::milliseconds);
    static constexpr std::intptr_t kNoHandle = -1;
    explicit GameLock(std::intptr_t handle) : handle_(handle) {}
    void Release() noexcept;

    std::intptr_t handle_ = kNoHandle;
};

fs::path LockFileOf(const GameFolder& game);

// Takes the game's lock, waiting up to `wait` while another program holds it. The error says
// the game is busy, or why the lock file cannot be opened.
std::expected<GameLock, LockFailure> LockGame(const GameFolder& game,
                                              std::chrono::milliseconds wait = kGameLockWait);

// The message for a game another program keeps busy.
std::string GameBusyMessage(const GameFolder& game);

}  // namespace stadivox
