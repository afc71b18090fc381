#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/change_record_text.h"
#include "core/file_system.h"
#include "core/game_folder.h"
#include "core/game_lock.h"

// The history's folder as undo and the recorder of changes share it: the records read back and
// written, what a change kept put back, and the oldest dropped.
namespace stadivox::history {

// One folder per change, named by its number; inside, "change.txt" says what it was, "list"
// keeps the list's bytes and "files/" the chant files as they were.
inline constexpr std::string_view kRecordFile = "change.txt";
inline constexpr std::string_view kListCopy = "list";
inline constexpr std::string_view kFilesFolder = "files";
inline constexpr int kNumberDigits = 8;
inline constexpr std::uint64_t kLastNumber = 99999999;
// A record being forgotten: renamed first, then removed.
inline constexpr std::string_view kGonePrefix = "~gone-";

// FNV-1a's start, for the list and the chant files alike.
inline constexpr std::uint64_t kHashStart = 14695981039346656037ULL;

// A change of this program, read back from its folder.
struct Change {
    StoredChange stored;
    fs::path folder;
};

// A numbered folder whose record this program did not write, or cannot read: never undone,
// never pruned, never taken for debris.
struct UnreadableRecord {
    std::uint64_t number = 0;
    fs::path folder;
    std::string why;
    bool newer = false;  // of a later format or kind
};

struct HistoryScan {
    std::vector<Change> changes;  // oldest first
    std::vector<UnreadableRecord> unreadable;
    std::vector<fs::path> debris;  // records never completed and removed ones not yet gone
    std::uint64_t lastNumber = 0;
};

// A record's folder name: its number in eight digits.
std::string NumberName(std::uint64_t number);
// UTC, "2026-12-15T21:55:03Z".
std::string UtcNow();

void WriteRecord(const Change& change);
// What a record's folder holds, in bytes.
std::uint64_t BytesUnder(const fs::path& folder);

// A folder, or a regular file, that is no link.
bool IsPlainFolder(const fs::path& path);
bool IsPlainFile(const fs::path& path);

// Every numbered folder of the history: the changes of this program, the records it cannot read
// and what stopped programs left.
HistoryScan ScanHistory(const GameFolder& game);

// A record goes in two steps: renamed out of the way (a kill cannot leave half of it looking
// like a change), then removed.
void Forget(const fs::path& folder);

// Where the record keeps a chant file as it was before the change.
fs::path KeptFile(const Change& change, const std::string& name);

// FNV-1a, continued over more bytes.
std::uint64_t HashOn(std::uint64_t hash, std::string_view bytes);

// What is at a chant's name now, by its bytes; empty for what is no file (a folder, say).
// Throws FileSystemError.
std::optional<FileLeft> FileNow(const fs::path& path);

// Whether the chant file is as it was before the change: then there is nothing to put back,
// and putting it back anyway would write where nothing needs writing (or, for the kept file's
// own link, rename a name onto itself and leave the temporary one). Throws FileSystemError.
bool IsAsBefore(const Change& change, const StoredFile& file, const fs::path& target);

// The UTF-8 path of a chant file of the sounds folder.
std::string SoundsFile(const GameFolder& game, const std::string& name);

// Puts every kept file and the list back as the record says they were, where they are not so.
std::expected<void, std::string> Restore(const GameLock& lock, const GameFolder& game,
                                         const Change& change);

// Drops the oldest finished changes beyond the bounds, keeping at least `alwaysKept`; a change
// stopped part-way stays until it is undone.
std::vector<std::string> Prune(const GameFolder& game, std::size_t maxChanges,
                               std::size_t alwaysKept);

}  // namespace stadivox::history
