#include "core/game_lock.h"

#include <utility>

namespace stadivox {

fs::path LockFileOf(const GameFolder& game) {
    return PathFromUtf8(game.MatchSoundsList() + std::string(kLockFileSuffix));
}

std::string GameBusyMessage(const GameFolder& game) {
    return "The game is busy: another program is changing its chants. Try again when it is "
           "done. (" +
           Utf8FromPath(LockFileOf(game)) + ")";
}

GameLock::GameLock(GameLock&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

GameLock& GameLock::operator=(GameLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

GameLock::~GameLock() {
    Release();
}

}  // namespace stadivox
