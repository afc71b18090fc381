#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/change_failure.h"
#include "core/change_history.h"
#include "core/file_system.h"
#include "core/game_folder.h"
#include "core/game_lock.h"

namespace stadivox {

// How a change uses the match-sounds list.
enum class ListUse {
    Change,  // it may write the list: one marked read-only is refused up front
    Read,    // it only reads the list (levelling): a read-only one is fine
};

// How the change leaves the list, which its record keeps so that an undo puts it back.
enum class ListChange {
    None,     // the list stays as it is
    Append,   // lines are added at its end: the record keeps its size
    Replace,  // a new list takes its place: the record keeps its bytes
};

// What a change will touch, told before it touches anything.
struct ChangeScope {
    ChangeKind kind = ChangeKind::Install;
    std::string what{};  // "install of player 7", "batch of 24 chants", ...
    // What a change that fails puts back, for the message when that fails too: "the chant".
    std::string putsBack{};
    std::vector<fs::path> files{};  // every chant file it writes or removes
    ListChange list = ListChange::None;
    // The list the change is about to leave (for Append and Replace): an undo of a change
    // stopped part-way accepts it or the list before.
    std::string listAfter{};
    // Ends the message when what the change touches cannot be kept: the batch and levelling
    // end it as they end a failure of their own steps.
    std::string notKeptEnding{};
};

// One change of a game's chants, from the game's lock to its record in the history:
//
//   Begin: takes the lock and reads the list, refusing a list the change could not write;
//   Start: keeps in the history every file the change will touch, and the list; from here a
//          program killed part-way leaves a record whose undo gives back the state before;
//   make the change; then Commit with the list it left, or Fail when a step failed.
//
// A change not committed is taken back when it goes out of scope, so an early return or an
// exception leaves the game as it was.
class GameChange {
public:
    static std::expected<GameChange, ChangeFailure> Begin(const GameFolder& game,
                                                          ListUse use = ListUse::Change);
    GameChange(GameChange&&) noexcept;
    GameChange& operator=(GameChange&&) noexcept;
    ~GameChange();

    const GameFolder& game() const;
    const GameLock& lock() const;
    // The list's bytes as Begin read them, under the lock.
    const std::string& list() const;

    // HistoryRefused when the history takes no change now, NotKept when what the change touches
    // cannot be kept; either way nothing was changed and the change is over.
    std::expected<void, ChangeFailure> Start(const ChangeScope& scope);

    // Takes the change back after a step failed: the failure says `why`, then `whenTakenBack`
    // when all was put back (Failed), or that putting it back failed too (TakeBackFailed).
    ChangeFailure Fail(const std::string& why, std::string_view whenTakenBack = {});

    // Marks the change done with the list it left. Returns the descriptions of the oldest
    // changes dropped to keep the history within its bounds; a record that cannot be marked
    // done takes the change back, and the failure says so.
    std::expected<std::vector<std::string>, ChangeFailure> Commit(std::string_view listAfter);

private:
    struct State;
    explicit GameChange(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace stadivox
