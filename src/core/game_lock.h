#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_system.h"
#include "core/game_folder.h"

namespace stadivox {

// The lock file beside the game's match-sounds list ("match_sounds.cfg.lock"). It is made once
// and never removed: removing a lock file lets two programs hold two different locks.
inline constexpr std::string_view kLockFileSuffix = ".lock";

// How long a program waits for another one to finish with the game before it gives up, and how
// long at the most while that one shows it is still at work (each step it takes, such as a chant
// levelled, gives the waiting program the whole wait again).
inline constexpr std::chrono::milliseconds kGameLockWait{5000};
inline constexpr std::chrono::milliseconds kGameLockLongestWait{120000};

// What the holder of a game's lock says of itself in the lock file: its process, its program's
// name and how many steps of its work it has done.
struct LockHolder {
    std::uint64_t pid = 0;
    std::string program;
    std::uint64_t steps = 0;

    bool operator==(const LockHolder&) const = default;
};

// Told once, as soon as a program finds the game busy and starts to wait: who holds it, when
// the lock file says.
using LockWaitNotice = std::function<void(const std::optional<LockHolder>&)>;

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

    // Says in the lock file that the work holding the lock took one more step, so that a
    // program waiting for it waits on (to kGameLockLongestWait) instead of giving up.
    void Progressed() const;

private:
    friend std::expected<GameLock, LockFailure> LockGame(const GameFolder&,
                                                         std::chrono::milliseconds,
                                                         const LockWaitNotice&);
    static constexpr std::intptr_t kNoHandle = -1;
    explicit GameLock(std::intptr_t handle) : handle_(handle) {}
    void Release() noexcept;
    // The holder's words after the lock file's first byte, which is the one locked on Windows.
    void WriteHolder() const;

    std::intptr_t handle_ = kNoHandle;
    mutable std::uint64_t steps_ = 0;
};

fs::path LockFileOf(const GameFolder& game);

// Takes the game's lock, waiting up to `wait` while another program holds it (longer while that
// one shows progress), and telling `onWaiting` once when it starts to wait. The error says the
// game is busy, or why the lock file cannot be opened.
std::expected<GameLock, LockFailure> LockGame(const GameFolder& game,
                                              std::chrono::milliseconds wait = kGameLockWait,
                                              const LockWaitNotice& onWaiting = {});

// "pid=123 program=stadivox-cli steps=4", as a holder writes itself; empty for anything else.
std::string LockHolderText(const LockHolder& holder);
std::optional<LockHolder> ParseLockHolder(std::string_view text);

// The wait for a busy game, whichever system's lock it waits on: told after each failed try
// what the holder says, it says whether to try again.
class LockWait {
public:
    LockWait(std::chrono::milliseconds wait, const LockWaitNotice& onWaiting);
    bool KeepWaiting(const std::optional<LockHolder>& holder);

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds wait_;
    LockWaitNotice onWaiting_;
    bool told_ = false;
    std::optional<std::uint64_t> steps_;
};

// How this program tells its user that it waits for another one, for every lock it takes
// without a notice of its own (the command line says it on standard error). Set before any
// thread takes a lock.
void SetLockWaitNotice(LockWaitNotice notice);

// This process as a lock's holder.
LockHolder ThisProgramAsHolder(std::uint64_t steps);
std::uint64_t CurrentProcessId();

// The message for a game another program keeps busy.
std::string GameBusyMessage(const GameFolder& game);

}  // namespace stadivox
