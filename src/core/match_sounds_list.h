#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "core/file_system.h"
#include "core/game_folder.h"
#include "core/game_lock.h"

namespace stadivox {

inline constexpr std::string_view kListBackupSuffix = ".bak";

// Replaces the list, whose bytes were `before` when the change was made from them, with
// `after` in one step, keeping `before` beside it as match_sounds.cfg.bak (one generation).
// Refuses when the list no longer holds `before`: someone wrote to it meanwhile. Holds the
// game's lock; not kept in the history. Errors are the system's messages.
std::expected<void, std::string> ReplaceMatchSoundsList(const GameFolder& game,
                                                        std::string_view before,
                                                        std::string_view after);

// The list's bytes; an error when it is missing, cannot be read, or is no 8-bit text with CR LF
// or LF line ends.
std::expected<std::string, std::string> ReadMatchSoundsList(const GameFolder& game);

// The rules every change of the match-sounds list follows, whichever command or window makes
// it. All of them run under the game's lock.
//
// - A list that is a link is changed where the link points, and stays a link.
// - A list marked read-only is refused with a message, never replaced.
// - A list that is not 8-bit text with CR LF or LF line ends is refused (ListFormatProblem).

// Where the list's bytes live: the list, or the file its links lead to.
fs::path ListTarget(const GameFolder& game);

// The list's bytes, to be changed: an error when it is missing, read-only, not plain text, or
// cannot be read.
std::expected<std::string, std::string> ReadListToChange(const GameLock& lock,
                                                         const GameFolder& game);

// The refusal of a list marked read-only.
std::string ReadOnlyListMessage(const GameFolder& game);

// A refusal of the list's bytes as a sentence for the user; empty when they are fine.
std::optional<std::string> ListRefusal(const GameFolder& game, std::string_view bytes);

// Whether the list can be opened for appending, as AppendToList opens it; nothing is written.
// A change checks it before it touches anything else.
std::expected<void, std::string> CheckListAppendable(const GameLock& lock, const GameFolder& game);

// Appends `addition` to the list. A failed write (a full disk) cuts the list back to the
// bytes it had, so no half line stays in it; the error then says so.
std::expected<void, std::string> AppendToList(const GameLock& lock, const GameFolder& game,
                                              std::string_view addition);

// Cuts the list back to its first `size` bytes, durably.
std::expected<void, std::string> CutListBack(const GameLock& lock, const GameFolder& game,
                                             std::uint64_t size);

// A new list written in full beside the old one but not yet in its place, so that a change can
// prepare it, do what else it must, and only then replace the list.
class PreparedList {
public:
    // Writes and flushes `after` beside the list's target.
    static std::expected<PreparedList, std::string> Prepare(const GameLock& lock,
                                                            const GameFolder& game,
                                                            std::string_view after);
    PreparedList(PreparedList&&) noexcept;
    PreparedList& operator=(PreparedList&&) noexcept;
    ~PreparedList();

    // Keeps `before` as match_sounds.cfg.bak beside the list, then puts the new list in place
    // in one step.
    std::expected<void, std::string> Commit(std::string_view before);

private:
    PreparedList(GameFolder game, std::unique_ptr<AtomicFileWriter> writer);
    GameFolder game_;
    std::unique_ptr<AtomicFileWriter> writer_;
};

// Replaces the list's bytes with `after` (no backup), as an undo does.
std::expected<void, std::string> RestoreList(const GameLock& lock, const GameFolder& game,
                                             std::string_view after);

}  // namespace stadivox
