#include "core/game_lock.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "core/program_location.h"

namespace stadivox {

fs::path LockFileOf(const GameFolder& game) {
    return PathFromUtf8(game.MatchSoundsList() + std::string(kLockFileSuffix));
}

std::string GameBusyMessage(const GameFolder& game) {
    return "The game is busy: another program is changing its chants. Try again when it is "
           "done. (" +
           Utf8FromPath(LockFileOf(game)) + ")";
}

std::string LockHolderText(const LockHolder& holder) {
    // Names are one word here: the program's file name with its blanks made underscores.
    std::string program = holder.program;
    for (char& c : program) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '=') {
            c = '_';
        }
    }
    return "pid=" + std::to_string(holder.pid) + " program=" + program +
           " steps=" + std::to_string(holder.steps) + "\n";
}

std::optional<LockHolder> ParseLockHolder(std::string_view text) {
    LockHolder holder;
    bool pid = false;
    bool steps = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
        const std::string_view field = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = field.substr(0, equals);
        const std::string_view value = field.substr(equals + 1);
        const auto number = [&](std::uint64_t& into) {
            const auto [at, error] =
                std::from_chars(value.data(), value.data() + value.size(), into);
            return error == std::errc() && at == value.data() + value.size();
        };
        if (key == "pid") {
            pid = number(holder.pid);
        } else if (key == "steps") {
            steps = number(holder.steps);
        } else if (key == "program") {
            holder.program = std::string(value.substr(0, 64));
        }
    }
    if (!pid || !steps) {
        return std::nullopt;
    }
    return holder;
}

namespace {

LockWaitNotice& ProgramsNotice() {
    static LockWaitNotice notice;
    return notice;
}

}  // namespace

void SetLockWaitNotice(LockWaitNotice notice) {
    ProgramsNotice() = std::move(notice);
}

LockWait::LockWait(std::chrono::milliseconds wait, const LockWaitNotice& onWaiting)
    : start_(std::chrono::steady_clock::now()),
      deadline_(start_ + wait),
      wait_(wait),
      onWaiting_(onWaiting ? onWaiting : ProgramsNotice()) {}

bool LockWait::KeepWaiting(const std::optional<LockHolder>& holder) {
    const auto now = std::chrono::steady_clock::now();
    if (!told_) {
        told_ = true;
        if (onWaiting_) {
            onWaiting_(holder);
        }
    }
    // A step the holder took since the last look: it is at work, and gets the whole wait again.
    if (holder) {
        if (steps_ && holder->steps != *steps_) {
            deadline_ = std::min(now + wait_, start_ + kGameLockLongestWait);
        }
        steps_ = holder->steps;
    }
    return now < deadline_;
}

LockHolder ThisProgramAsHolder(std::uint64_t steps) {
    return LockHolder{CurrentProcessId(), Utf8FromPath(ExecutablePath().filename()), steps};
}

void GameLock::Progressed() const {
    ++steps_;
    WriteHolder();
}

GameLock::GameLock(GameLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), steps_(other.steps_) {}

GameLock& GameLock::operator=(GameLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, kNoHandle);
        steps_ = other.steps_;
    }
    return *this;
}

GameLock::~GameLock() {
    Release();
}

}  // namespace stadivox
