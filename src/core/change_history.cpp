#include "core/change_history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "core/change_record.h"
#include "core/match_sounds_list.h"

namespace stadivox {
namespace {

// One folder per change, named by its number; inside, "change.txt" says what it was, "list"
// keeps the list's bytes and "files/" the chant files as they were.
constexpr std::string_view kRecordFile = "change.txt";
constexpr std::string_view kListCopy = "list";
constexpr std::string_view kFilesFolder = "files";
constexpr int kNumberDigits = 8;

enum class State { Open, Done, Undoing };

struct StoredChange {
    ChangeRecord record;
    State state = State::Done;
    std::string list;  // "none", "bytes" or "size:<n>"
    std::uint64_t afterHash = 0;
    std::vector<std::pair<std::string, bool>> files;  // name, whether it existed before
    fs::path folder;
};

std::string NumberName(std::uint64_t number) {
    char name[24];
    std::snprintf(name, sizeof name, "%0*llu", kNumberDigits,
                  static_cast<unsigned long long>(number));
    return name;
}

std::optional<std::uint64_t> NumberOf(std::string_view name) {
    std::uint64_t number = 0;
    if (name.size() != kNumberDigits) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return number;
}

std::string UtcNow() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02lldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return text;
}

std::string StateName(State state) {
    switch (state) {
        case State::Open:
            return "open";
        case State::Done:
            return "done";
        case State::Undoing:
            return "undoing";
    }
    return "open";
}

std::optional<ChangeKind> KindNamed(std::string_view name) {
    for (const ChangeKind kind : {ChangeKind::Install, ChangeKind::Replace, ChangeKind::Remove,
                                  ChangeKind::Repair, ChangeKind::Batch, ChangeKind::Level}) {
        if (ChangeKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string Serialize(const StoredChange& change) {
    std::string text = "state=" + StateName(change.state) + "\n";
    text += "kind=" + std::string(ChangeKindName(change.record.kind)) + "\n";
    text += "what=" + change.record.what + "\n";
    text += "time=" + change.record.time + "\n";
    text += "list=" + change.list + "\n";
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(change.afterHash));
    text += "after=" + std::string(hash) + "\n";
    for (const auto& [name, existed] : change.files) {
        text += std::string(existed ? "kept=" : "absent=") + name + "\n";
    }
    return text;
}

void WriteRecord(const StoredChange& change) {
    WriteFileAtomically(change.folder / PathFromUtf8(kRecordFile), Serialize(change));
}

std::uint64_t BytesUnder(const fs::path& folder) {
    std::uint64_t bytes = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            bytes += it->file_size(sizeError);
        }
    }
    return bytes;
}

// Empty for a folder without a complete record: a change that was still keeping the old state
// when its program stopped, before it touched the game.
std::optional<StoredChange> ReadStored(const fs::path& folder, std::uint64_t number) {
    std::string text;
    try {
        text = ReadFileBytes(folder / PathFromUtf8(kRecordFile));
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
    StoredChange change;
    change.folder = folder;
    change.record.number = number;
    bool known = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string value(line.substr(equals + 1));
        if (key == "state") {
            change.state = value == "done"      ? State::Done
                           : value == "undoing" ? State::Undoing
                                                : State::Open;
        } else if (key == "kind") {
            const auto kind = KindNamed(value);
            known = kind.has_value();
            change.record.kind = kind.value_or(ChangeKind::Install);
        } else if (key == "what") {
            change.record.what = value;
        } else if (key == "time") {
            change.record.time = value;
        } else if (key == "list") {
            change.list = value;
        } else if (key == "after") {
            std::from_chars(value.data(), value.data() + value.size(), change.afterHash, 16);
        } else if (key == "kept" || key == "absent") {
            change.files.emplace_back(value, key == "kept");
            change.record.files.push_back(value);
        }
    }
    if (!known) {
        return std::nullopt;
    }
    change.record.finished = change.state == State::Done;
    change.record.bytes = BytesUnder(folder);
    return change;
}

struct HistoryScan {
    std::vector<StoredChange> changes;  // oldest first
    std::vector<fs::path> debris;       // incomplete records and removed ones not yet gone
    std::uint64_t lastNumber = 0;
};

HistoryScan ScanHistory(const GameFolder& game) {
    HistoryScan scan;
    std::error_code error;
    for (fs::directory_iterator it(HistoryFolder(game), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        const auto number = NumberOf(name);
        if (!number) {
            scan.debris.push_back(it->path());
            continue;
        }
        scan.lastNumber = std::max(scan.lastNumber, *number);
        if (auto change = ReadStored(it->path(), *number)) {
            scan.changes.push_back(std::move(*change));
        } else {
            scan.debris.push_back(it->path());
        }
    }
    std::sort(scan.changes.begin(), scan.changes.end(),
              [](const StoredChange& a, const StoredChange& b) {
                  return a.record.number < b.record.number;
              });
    return scan;
}

// A record goes in two steps: renamed out of the way (a kill cannot leave half of it looking
// like a change), then removed.
void Forget(const fs::path& folder) {
    std::error_code error;
    fs::path gone = folder;
    gone.replace_filename(PathFromUtf8("~gone-" + Utf8FromPath(folder.filename())));
    fs::rename(folder, gone, error);
    fs::remove_all(error ? folder : gone, error);
}

// Puts every kept file and the list back as the record says they were.
std::expected<void, std::string> Restore(const GameLock& lock, const GameFolder& game,
                                         const StoredChange& change) {
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    try {
        for (const auto& [name, existed] : change.files) {
            const fs::path target = sounds / PathFromUtf8(name);
            if (existed) {
                // A link of the kept bytes under a temporary name, renamed over the chant: the
                // chant is whole at every moment, and the record stays whole for a retry.
                const fs::path temporary = TemporaryNameBeside(target);
                LinkOrCopy(change.folder / PathFromUtf8(kFilesFolder) / PathFromUtf8(name),
                           temporary);
                RenameOver(temporary, target);
            } else {
                std::error_code error;
                fs::remove(target, error);
                if (error && error != std::errc::no_such_file_or_directory) {
                    throw FileSystemError(error, "Cannot remove", target);
                }
            }
        }
        SyncFolder(sounds);
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    if (change.list == "bytes") {
        std::string bytes;
        try {
            bytes = ReadFileBytes(change.folder / PathFromUtf8(kListCopy));
        } catch (const FileSystemError& error) {
            return std::unexpected(std::string(error.what()));
        }
        return RestoreList(lock, game, bytes);
    }
    if (change.list.starts_with("size:")) {
        std::uint64_t size = 0;
        const std::string_view digits = std::string_view(change.list).substr(5);
        std::from_chars(digits.data(), digits.data() + digits.size(), size);
        return CutListBack(lock, game, size);
    }
    return {};
}

// Drops the oldest changes beyond the bounds; the latest is always kept.
std::vector<std::string> Prune(const GameFolder& game) {
    HistoryScan scan = ScanHistory(game);
    for (const fs::path& debris : scan.debris) {
        std::error_code ignored;
        fs::remove_all(debris, ignored);
    }
    std::uint64_t bytes = 0;
    for (const StoredChange& change : scan.changes) {
        bytes += change.record.bytes;
    }
    std::vector<std::string> dropped;
    std::size_t count = scan.changes.size();
    for (const StoredChange& change : scan.changes) {
        if (count <= 1 || (count <= kHistoryMaxChanges && bytes <= kHistoryMaxBytes)) {
            break;
        }
        Forget(change.folder);
        dropped.push_back(change.record.what);
        bytes -= change.record.bytes;
        --count;
    }
    return dropped;
}

}  // namespace

std::string_view ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Install:
            return "install";
        case ChangeKind::Replace:
            return "replace";
        case ChangeKind::Remove:
            return "remove";
        case ChangeKind::Repair:
            return "repair";
        case ChangeKind::Batch:
            return "batch";
        case ChangeKind::Level:
            return "level";
    }
    return "install";
}

fs::path HistoryFolder(const GameFolder& game) {
    return PathFromUtf8(WithTrailingSeparator(game.text())) / "stadivox" / "history";
}

std::uint64_t ListHash(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

std::expected<std::vector<ChangeRecord>, std::string> ListChanges(const GameFolder& game) {
    std::vector<ChangeRecord> records;
    for (StoredChange& change : ScanHistory(game).changes) {
        records.push_back(std::move(change.record));
    }
    std::reverse(records.begin(), records.end());
    return records;
}

std::expected<std::optional<ChangeRecord>, std::string> LatestChange(const GameFolder& game) {
    auto changes = ListChanges(game);
    if (!changes) {
        return std::unexpected(changes.error());
    }
    if (changes->empty()) {
        return std::optional<ChangeRecord>();
    }
    return std::optional<ChangeRecord>(std::move(changes->front()));
}

std::expected<ChangeRecord, std::string> UndoLatestChange(const GameFolder& game) {
    const auto lock = LockGame(game);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    HistoryScan scan = ScanHistory(game);
    if (scan.changes.empty()) {
        return std::unexpected("Nothing to undo: the game's history holds no change.");
    }
    StoredChange change = std::move(scan.changes.back());
    if (change.state == State::Done) {
        // What the change left must still be there; else undoing it would lose what came after.
        std::string list;
        try {
            list = ReadFileBytes(ListTarget(game));
        } catch (const FileSystemError& error) {
            return std::unexpected(std::string(error.what()));
        }
        if (ListHash(list) != change.afterHash) {
            return std::unexpected(
                "The match-sounds list was changed after the " + change.record.what +
                " by something other than Stadivox; undoing it would lose that, so nothing was "
                "changed.");
        }
        change.state = State::Undoing;
        try {
            WriteRecord(change);
        } catch (const FileSystemError& error) {
            return std::unexpected(std::string(error.what()));
        }
    }
    if (auto restored = Restore(*lock, game, change); !restored) {
        return std::unexpected("The " + change.record.what +
                               " could not be undone in full; try again: " + restored.error());
    }
    Forget(change.folder);
    return change.record;
}

ChangeRecorder::ChangeRecorder(const GameLock& lock, GameFolder game, fs::path folder,
                               ChangeRecord record)
    : lock_(&lock),
      game_(std::move(game)),
      folder_(std::move(folder)),
      record_(std::move(record)) {}

std::expected<ChangeRecorder, std::string> ChangeRecorder::Begin(const GameLock& lock,
                                                                 const GameFolder& game,
                                                                 ChangeKind kind,
                                                                 std::string what) {
    const HistoryScan scan = ScanHistory(game);
    const fs::path folder = HistoryFolder(game) / NumberName(scan.lastNumber + 1);
    std::error_code error;
    fs::create_directories(folder / PathFromUtf8(kFilesFolder), error);
    if (error) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(FileSystemError(error, "create", folder).what()));
    }
    ChangeRecord record;
    record.number = scan.lastNumber + 1;
    record.kind = kind;
    record.what = std::move(what);
    record.time = UtcNow();
    return ChangeRecorder(lock, game, folder, std::move(record));
}

std::expected<void, std::string> ChangeRecorder::KeepFile(const fs::path& chantFile) {
    const std::string name = Utf8FromPath(chantFile.filename());
    for (const auto& kept : files_) {
        if (kept.first == name) {
            return {};
        }
    }
    std::error_code error;
    const bool exists = fs::is_regular_file(chantFile, error);
    try {
        if (exists) {
            LinkOrCopy(chantFile, folder_ / PathFromUtf8(kFilesFolder) / PathFromUtf8(name));
        }
    } catch (const FileSystemError& failure) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(failure.what()));
    }
    files_.emplace_back(name, exists);
    record_.files.push_back(name);
    return {};
}

std::expected<void, std::string> ChangeRecorder::KeepList() {
    try {
        LinkOrCopy(ListTarget(game_), folder_ / PathFromUtf8(kListCopy));
    } catch (const FileSystemError& failure) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(failure.what()));
    }
    listKept_ = ListKept::Bytes;
    return {};
}

void ChangeRecorder::KeepListSize(std::uint64_t size) {
    listKept_ = ListKept::Size;
    listSize_ = size;
}

std::expected<void, std::string> ChangeRecorder::Open() {
    StoredChange change;
    change.record = record_;
    change.state = State::Open;
    change.list = listKept_ == ListKept::Bytes  ? "bytes"
                  : listKept_ == ListKept::Size ? "size:" + std::to_string(listSize_)
                                                : "none";
    change.files = files_;
    change.folder = folder_;
    try {
        SyncFolder(folder_ / PathFromUtf8(kFilesFolder));
        WriteRecord(change);
    } catch (const FileSystemError& failure) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(failure.what()));
    }
    open_ = true;
    return {};
}

std::expected<std::vector<std::string>, std::string> ChangeRecorder::Finish(
    std::string_view listAfter) {
    StoredChange change;
    change.record = record_;
    change.state = State::Done;
    change.list = listKept_ == ListKept::Bytes  ? "bytes"
                  : listKept_ == ListKept::Size ? "size:" + std::to_string(listSize_)
                                                : "none";
    change.afterHash = ListHash(listAfter);
    change.files = files_;
    change.folder = folder_;
    try {
        WriteRecord(change);
    } catch (const FileSystemError& failure) {
        // The change holds; its record stays open, which an undo handles as well.
        return std::unexpected(std::string(failure.what()));
    }
    return Prune(game_);
}

std::expected<void, std::string> ChangeRecorder::RollBack() {
    if (open_) {
        StoredChange change;
        change.record = record_;
        change.list = listKept_ == ListKept::Bytes  ? "bytes"
                      : listKept_ == ListKept::Size ? "size:" + std::to_string(listSize_)
                                                    : "none";
        change.files = files_;
        change.folder = folder_;
        if (auto restored = Restore(*lock_, game_, change); !restored) {
            // The record stays: an undo can finish the work.
            return restored;
        }
    }
    Forget(folder_);
    return {};
}

}  // namespace stadivox
