#pragma once

#include <string>

namespace stadivox {

// Why a change of a game's chants was not made, for callers to branch on; `message` is what the
// user reads.
enum class ChangeProblem {
    GameBusy,  // another program kept the game's lock; nothing was changed
    NoList,    // the game has no match-sounds list; nothing was changed
    // The list cannot be changed (read-only, not plain text, unreadable) or its lock file cannot
    // be opened; nothing was changed.
    ListRefused,
    // The history takes no change now: an interrupted change or undo comes first, no number is
    // left, or its folder cannot be made. Nothing was changed.
    HistoryRefused,
    // What the change touches could not be kept in the history; nothing was changed.
    NotKept,
    // The change failed on its way and was taken back: nothing was changed.
    Failed,
    // The change failed, and taking it back failed too: its record stays, and undo finishes it.
    TakeBackFailed,
};

struct ChangeFailure {
    ChangeProblem problem;
    std::string message;
};

}  // namespace stadivox
