#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/game_folder.h"

namespace stadivox {

// Every change Stadivox makes to a game's chants (an install, a replacement, a removal, a
// repair, a batch) is kept in the game's history first: the chant files it replaced or removed
// and the list as it was. Undoing the latest change puts them back, byte for byte.

enum class ChangeKind { Install, Replace, Remove, Repair, Batch, Level };

// "install", "replace", "remove", "repair", "batch", "level"
std::string_view ChangeKindName(ChangeKind kind);

struct ChangeRecord {
    std::uint64_t number = 0;  // grows with every change of the game
    ChangeKind kind = ChangeKind::Install;
    std::string what;  // "install of player 7", "removal of team 45", "batch of 24 chants", ...
    std::string time;  // UTC, "2026-12-15T21:55:03Z"
    std::vector<std::string> files;  // the chant files it touched, by name
    std::uint64_t bytes = 0;         // what the history keeps for it
    // False when the program making it stopped part-way (killed, say): undoing it still gives
    // back the state before it.
    bool finished = true;
    // False for a record this program cannot read: one a newer Stadivox made (`what` says so),
    // or one Stadivox did not write. Undo stops at it and changes nothing; it is never pruned.
    bool readable = true;
};

// The history lives beside the game's data in a folder of Stadivox's own, never where the game
// looks for chants: <game>/stadivox/history.
fs::path HistoryFolder(const GameFolder& game);

// The history keeps the latest changes only: once it holds more than this many, or more bytes
// than this, the oldest are dropped (the latest change is always kept).
inline constexpr std::size_t kHistoryMaxChanges = 100;
inline constexpr std::uint64_t kHistoryMaxBytes = std::uint64_t{1} << 30;

// The changes that can be undone, the latest first, with the records this program cannot read
// where they stand. An empty history is no error.
std::expected<std::vector<ChangeRecord>, std::string> ListChanges(const GameFolder& game);

// The change an undo would take back next; empty when there is none.
std::expected<std::optional<ChangeRecord>, std::string> LatestChange(const GameFolder& game);

// Drops the oldest finished changes under the game's lock until no more than `count` are left
// (and the history is within its bounds); a change stopped part-way and records this program
// cannot read stay. Returns the descriptions of the changes dropped.
std::expected<std::vector<std::string>, std::string> KeepLatestChanges(const GameFolder& game,
                                                                       std::size_t count);

// What a stopped program left in the history: the folder of a change stopped before it kept
// anything (no record yet), and a record that was being forgotten. The next change removes
// them; `repair` does too.
std::vector<fs::path> HistoryDebris(const GameFolder& game);

// What the history holds: its records (those it cannot read too) and the bytes of its folder.
struct HistorySize {
    std::size_t changes = 0;
    std::uint64_t bytes = 0;
};
HistorySize MeasureHistory(const GameFolder& game);

// Takes back the latest change under the game's lock: its chant files and the list are as they
// were before it. Refused, changing nothing, when the list was changed since by something that
// is not in the history (the game's own tools, an editor). Returns the change taken back.
std::expected<ChangeRecord, std::string> UndoLatestChange(const GameFolder& game);

}  // namespace stadivox
