#include "core/change_history.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <variant>

#include "core/change_record.h"
#include "core/change_record_text.h"
#include "core/match_sounds_list.h"

namespace stadivox {
namespace {

// One folder per change, named by its number; inside, "change.txt" says what it was, "list"
// keeps the list's bytes and "files/" the chant files as they were.
constexpr std::string_view kRecordFile = "change.txt";
constexpr std::string_view kListCopy = "list";
constexpr std::string_view kFilesFolder = "files";
constexpr int kNumberDigits = 8;
constexpr std::uint64_t kLastNumber = 99999999;
// A record being forgotten: renamed first, then removed.
constexpr std::string_view kGonePrefix = "~gone-";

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

void WriteRecord(const Change& change) {
    WriteFileAtomically(change.folder / PathFromUtf8(kRecordFile), RecordText(change.stored));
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

struct HistoryScan {
    std::vector<Change> changes;  // oldest first
    std::vector<UnreadableRecord> unreadable;
    std::vector<fs::path> debris;  // records never completed and removed ones not yet gone
    std::uint64_t lastNumber = 0;
};

bool IsPlainFolder(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool IsPlainFile(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// A numbered folder: its change, or debris when it has no record (a change that was still keeping
// the old state when its program stopped, before it touched the game), or unreadable.
void ReadNumbered(const fs::path& folder, std::uint64_t number, HistoryScan& scan) {
    const fs::path recordFile = folder / PathFromUtf8(kRecordFile);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(recordFile, error);
    if (!IsPlainFolder(folder)) {
        scan.unreadable.push_back({number, folder, "not a folder"});
        return;
    }
    if (status.type() == fs::file_type::not_found) {
        scan.debris.push_back(folder);
        return;
    }
    if (status.type() != fs::file_type::regular) {
        scan.unreadable.push_back({number, folder, "change.txt is no file"});
        return;
    }
    std::string text;
    try {
        text = ReadFileBytes(recordFile);
    } catch (const FileSystemError& failure) {
        scan.unreadable.push_back({number, folder, failure.what()});
        return;
    }
    auto read = ReadRecordText(text, number);
    if (const auto* refusal = std::get_if<RecordRefusal>(&read)) {
        scan.unreadable.push_back({number, folder, refusal->why, refusal->newer});
        return;
    }
    Change change{std::move(std::get<StoredChange>(read)), folder};
    change.stored.record.bytes = BytesUnder(folder);
    scan.changes.push_back(std::move(change));
}

HistoryScan ScanHistory(const GameFolder& game) {
    HistoryScan scan;
    std::error_code error;
    for (fs::directory_iterator it(HistoryFolder(game), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (const auto number = NumberOf(name)) {
            scan.lastNumber = std::max(scan.lastNumber, *number);
            ReadNumbered(it->path(), *number, scan);
        } else if (name.starts_with(kGonePrefix) &&
                   NumberOf(std::string_view(name).substr(kGonePrefix.size())) &&
                   IsPlainFolder(it->path())) {
            scan.debris.push_back(it->path());
        }
        // Anything else is not this program's: left alone.
    }
    std::sort(scan.changes.begin(), scan.changes.end(), [](const Change& a, const Change& b) {
        return a.stored.record.number < b.stored.record.number;
    });
    return scan;
}

// A record goes in two steps: renamed out of the way (a kill cannot leave half of it looking
// like a change), then removed.
void Forget(const fs::path& folder) {
    std::error_code error;
    fs::path gone = folder;
    gone.replace_filename(PathFromUtf8(std::string(kGonePrefix) + Utf8FromPath(folder.filename())));
    fs::rename(folder, gone, error);
    fs::remove_all(error ? folder : gone, error);
}

fs::path KeptFile(const Change& change, const std::string& name) {
    return change.folder / PathFromUtf8(kFilesFolder) / PathFromUtf8(name);
}

// What an undo reads from a record's folder must be plain files inside it: a link there could
// make the undo put bytes from anywhere into the game.
std::optional<std::string> WhyNotPlainContents(const Change& change) {
    const bool keepsFiles = std::any_of(change.stored.files.begin(), change.stored.files.end(),
                                        [](const StoredFile& file) { return file.existed; });
    if (keepsFiles && !IsPlainFolder(change.folder / PathFromUtf8(kFilesFolder))) {
        return "files/ is no folder";
    }
    for (const StoredFile& file : change.stored.files) {
        if (file.existed && !IsPlainFile(KeptFile(change, file.name))) {
            return "files/" + file.name + " is no file";
        }
    }
    if (change.stored.list == ListKeeping::Bytes &&
        !IsPlainFile(change.folder / PathFromUtf8(kListCopy))) {
        return "list is no file";
    }
    return std::nullopt;
}

std::string NotOursMessage(const fs::path& folder, const std::string& why) {
    return "The history holds a record Stadivox did not write (" + Utf8FromPath(folder) + ": " +
           why + "); nothing was changed.";
}

std::string RefusalMessage(const UnreadableRecord& record) {
    if (record.newer) {
        return "The latest change in the history was made by a newer Stadivox (" +
               Utf8FromPath(record.folder) +
               "); undo it with that one. This one cannot, so nothing was changed.";
    }
    return NotOursMessage(record.folder, record.why);
}

std::string ChangedAfterMessage(const std::string& what, const std::string& changed) {
    return changed + " was changed after the " + what +
           " by something other than Stadivox; undoing it would lose that, so nothing was "
           "changed.";
}

constexpr std::uint64_t kHashStart = 14695981039346656037ULL;

// FNV-1a, continued over more bytes.
std::uint64_t HashOn(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// Throws FileSystemError.
std::uint64_t FileHash(const fs::path& path) {
    File file = File::Open(path, FileAccess::ReadSharedForReading);
    std::vector<char> block(std::size_t{1} << 16);
    std::uint64_t hash = kHashStart;
    while (const std::size_t count = file.Read(block.data(), block.size())) {
        hash = HashOn(hash, std::string_view(block.data(), count));
    }
    return hash;
}

// What is at a chant's name now, by its bytes; empty for what is no file (a folder, say).
// Throws FileSystemError.
std::optional<FileLeft> FileNow(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        return FileLeft{};
    }
    if (status.type() != fs::file_type::regular) {
        return std::nullopt;
    }
    const std::uint64_t size = fs::file_size(path, error);
    if (error) {
        throw FileSystemError(error, "Cannot read", path);
    }
    return FileLeft{true, size, FileHash(path)};
}

// Whether the chant file is as it was before the change: then there is nothing to put back,
// and putting it back anyway would write where nothing needs writing (or, for the kept file's
// own link, rename a name onto itself and leave the temporary one). Throws FileSystemError.
bool IsAsBefore(const Change& change, const StoredFile& file, const fs::path& target) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (!file.existed) {
        return status.type() == fs::file_type::not_found;
    }
    if (status.type() != fs::file_type::regular) {
        return false;
    }
    const fs::path kept = KeptFile(change, file.name);
    if (fs::equivalent(kept, target, error)) {
        return true;
    }
    return fs::file_size(kept, error) == fs::file_size(target, error) && !error &&
           FileHash(kept) == FileHash(target);
}

std::string SoundsFile(const GameFolder& game, const std::string& name) {
    return game.SoundsFolder() + name;
}

// Why undoing the change would lose what someone else did since; empty when it loses nothing.
// Each chant file and the list must be as the change left them or as they were before it.
// What a change still being made would leave is known for the list only: its chant files may
// be anything then.
std::optional<std::string> WhatUndoWouldLose(const GameFolder& game, const Change& change) {
    const std::string& what = change.stored.record.what;
    try {
        if (change.stored.list != ListKeeping::None && change.stored.afterHash) {
            const std::string list = ReadFileBytes(ListTarget(game));
            const std::uint64_t hash = ListHash(list);
            std::optional<std::uint64_t> before = change.stored.beforeHash;
            if (change.stored.list == ListKeeping::Bytes) {
                before = ListHash(ReadFileBytes(change.folder / PathFromUtf8(kListCopy)));
            } else if (list.size() != change.stored.listSize) {
                before.reset();
            }
            if (hash != *change.stored.afterHash && hash != before) {
                return ChangedAfterMessage(what, "The match-sounds list");
            }
        }
        for (const StoredFile& file : change.stored.files) {
            const fs::path target = PathFromUtf8(SoundsFile(game, file.name));
            if (file.left && FileNow(target) != file.left && !IsAsBefore(change, file, target)) {
                return ChangedAfterMessage(what, file.name);
            }
        }
    } catch (const FileSystemError& error) {
        return "The " + what + " cannot be undone, so nothing was changed: " + error.what();
    }
    return std::nullopt;
}

// Puts every kept file and the list back as the record says they were, where they are not so.
std::expected<void, std::string> Restore(const GameLock& lock, const GameFolder& game,
                                         const Change& change) {
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    try {
        bool changed = false;
        for (const StoredFile& file : change.stored.files) {
            const fs::path target = sounds / PathFromUtf8(file.name);
            if (IsAsBefore(change, file, target)) {
                continue;
            }
            changed = true;
            if (file.existed) {
                // A link of the kept bytes under a temporary name, renamed over the chant: the
                // chant is whole at every moment, and the record stays whole for a retry.
                const fs::path temporary = TemporaryNameBeside(target);
                LinkOrCopy(KeptFile(change, file.name), temporary);
                RenameOver(temporary, target);
            } else {
                std::error_code error;
                fs::remove(target, error);
                if (error && error != std::errc::no_such_file_or_directory) {
                    throw FileSystemError(error, "Cannot remove", target);
                }
            }
        }
        if (changed) {
            SyncFolder(sounds);
        }
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    switch (change.stored.list) {
        case ListKeeping::None:
            return {};
        case ListKeeping::Bytes: {
            std::string bytes;
            try {
                bytes = ReadFileBytes(change.folder / PathFromUtf8(kListCopy));
                if (ReadFileBytes(ListTarget(game)) == bytes) {
                    return {};
                }
            } catch (const FileSystemError& error) {
                return std::unexpected(std::string(error.what()));
            }
            return RestoreList(lock, game, bytes);
        }
        case ListKeeping::Size: {
            std::error_code error;
            const std::uint64_t size = fs::file_size(ListTarget(game), error);
            if (!error && size <= change.stored.listSize) {
                return {};
            }
            return CutListBack(lock, game, change.stored.listSize);
        }
    }
    return {};
}

// Drops the oldest finished changes beyond the bounds, keeping at least `alwaysKept`; a change
// stopped part-way stays until it is undone.
std::vector<std::string> Prune(const GameFolder& game, std::size_t maxChanges,
                               std::size_t alwaysKept) {
    HistoryScan scan = ScanHistory(game);
    for (const fs::path& debris : scan.debris) {
        std::error_code ignored;
        fs::remove_all(debris, ignored);
    }
    std::uint64_t bytes = 0;
    for (const Change& change : scan.changes) {
        bytes += change.stored.record.bytes;
    }
    std::vector<std::string> dropped;
    std::size_t count = scan.changes.size();
    for (const Change& change : scan.changes) {
        if (count <= alwaysKept || (count <= maxChanges && bytes <= kHistoryMaxBytes)) {
            break;
        }
        if (change.stored.state != ChangeState::Done) {
            continue;
        }
        Forget(change.folder);
        dropped.push_back(change.stored.record.what);
        bytes -= change.stored.record.bytes;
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
    return HashOn(kHashStart, bytes);
}

std::expected<std::vector<ChangeRecord>, std::string> ListChanges(const GameFolder& game) {
    HistoryScan scan = ScanHistory(game);
    std::vector<ChangeRecord> records;
    for (Change& change : scan.changes) {
        records.push_back(std::move(change.stored.record));
    }
    for (const UnreadableRecord& unreadable : scan.unreadable) {
        ChangeRecord record;
        record.number = unreadable.number;
        record.what =
            unreadable.newer ? "change made by a newer Stadivox" : "record Stadivox did not write";
        record.finished = false;
        record.readable = false;
        record.bytes = BytesUnder(unreadable.folder);
        records.push_back(std::move(record));
    }
    std::sort(records.begin(), records.end(),
              [](const ChangeRecord& a, const ChangeRecord& b) { return a.number > b.number; });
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
    const auto unreadable = std::max_element(
        scan.unreadable.begin(), scan.unreadable.end(),
        [](const UnreadableRecord& a, const UnreadableRecord& b) { return a.number < b.number; });
    if (unreadable != scan.unreadable.end() &&
        (scan.changes.empty() || unreadable->number > scan.changes.back().stored.record.number)) {
        return std::unexpected(RefusalMessage(*unreadable));
    }
    if (scan.changes.empty()) {
        return std::unexpected("Nothing to undo: the game's history holds no change.");
    }
    Change change = std::move(scan.changes.back());
    if (const auto why = WhyNotPlainContents(change)) {
        return std::unexpected(NotOursMessage(change.folder, *why));
    }
    const std::string& what = change.stored.record.what;
    // What the change left must still be there; else undoing it would lose what came after.
    if (auto lost = WhatUndoWouldLose(game, change)) {
        return std::unexpected(std::move(*lost));
    }
    if (change.stored.state == ChangeState::Done) {
        change.stored.state = ChangeState::Undoing;
        try {
            WriteRecord(change);
        } catch (const FileSystemError& error) {
            return std::unexpected(std::string(error.what()));
        }
    }
    if (auto restored = Restore(*lock, game, change); !restored) {
        return std::unexpected("The " + what +
                               " could not be undone in full; try again: " + restored.error());
    }
    Forget(change.folder);
    return change.stored.record;
}

ChangeRecorder::ChangeRecorder(const GameLock& lock, GameFolder game, fs::path folder,
                               StoredChange change)
    : lock_(&lock),
      game_(std::move(game)),
      folder_(std::move(folder)),
      change_(std::move(change)) {}

std::expected<std::vector<std::string>, std::string> KeepLatestChanges(const GameFolder& game,
                                                                       std::size_t count) {
    const auto lock = LockGame(game);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    return Prune(game, std::min(count, kHistoryMaxChanges), 0);
}

std::vector<fs::path> HistoryDebris(const GameFolder& game) {
    return ScanHistory(game).debris;
}

HistorySize MeasureHistory(const GameFolder& game) {
    const HistoryScan scan = ScanHistory(game);
    HistorySize size;
    size.changes = scan.changes.size() + scan.unreadable.size();
    for (const Change& change : scan.changes) {
        size.bytes += change.stored.record.bytes;
    }
    for (const UnreadableRecord& record : scan.unreadable) {
        size.bytes += BytesUnder(record.folder);
    }
    for (const fs::path& debris : scan.debris) {
        size.bytes += BytesUnder(debris);
    }
    return size;
}

std::expected<ChangeRecorder, std::string> ChangeRecorder::Begin(const GameLock& lock,
                                                                 const GameFolder& game,
                                                                 ChangeKind kind,
                                                                 std::string what) {
    const HistoryScan scan = ScanHistory(game);
    // A change on top of one stopped part-way would leave the game in a state no undo gives
    // back: the interrupted one is undone first, on the user's word.
    if (!scan.changes.empty()) {
        const StoredChange& latest = scan.changes.back().stored;
        if (latest.state == ChangeState::Open) {
            return std::unexpected("Undo the interrupted " + latest.record.what +
                                   " first: it was stopped part-way, and nothing is changed on "
                                   "top of it. Nothing was changed.");
        }
        if (latest.state == ChangeState::Undoing) {
            return std::unexpected("Finish the interrupted undo of the " + latest.record.what +
                                   " first (undo again): it was stopped part-way. Nothing was "
                                   "changed.");
        }
    }
    if (scan.lastNumber + 1 > kLastNumber) {
        return std::unexpected(
            "The game's history has no number left for another change, so nothing was changed.");
    }
    const fs::path folder = HistoryFolder(game) / NumberName(scan.lastNumber + 1);
    std::error_code error;
    fs::create_directories(folder / PathFromUtf8(kFilesFolder), error);
    if (error) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(FileSystemError(error, "create", folder).what()));
    }
    StoredChange change;
    change.record.number = scan.lastNumber + 1;
    change.record.kind = kind;
    change.record.what = std::move(what);
    change.record.time = UtcNow();
    return ChangeRecorder(lock, game, folder, std::move(change));
}

std::expected<void, std::string> ChangeRecorder::KeepFile(const fs::path& chantFile) {
    const std::string name = Utf8FromPath(chantFile.filename());
    // An undo reads back only names of chants; any other would make the record unreadable.
    if (!IsChantFileName(name)) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was changed: " + name +
            " is not named as a chant file.");
    }
    for (const StoredFile& kept : change_.files) {
        if (kept.name == name) {
            return {};
        }
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(chantFile, error);
    const bool exists = fs::is_regular_file(chantFile, error);
    const fs::path kept = folder_ / PathFromUtf8(kFilesFolder) / PathFromUtf8(name);
    try {
        if (exists && fs::is_symlink(status)) {
            // The history keeps plain files only: a chant that is a link is kept as its bytes.
            CopyFileAtomically(chantFile, kept);
        } else if (exists) {
            LinkOrCopy(chantFile, kept);
        }
    } catch (const std::system_error& failure) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(failure.what()));
    }
    change_.files.push_back(StoredFile{name, exists, std::nullopt});
    change_.record.files.push_back(name);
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
    change_.list = ListKeeping::Bytes;
    return {};
}

void ChangeRecorder::KeepListSize(std::uint64_t size) {
    change_.list = ListKeeping::Size;
    change_.listSize = size;
}

void ChangeRecorder::ExpectList(std::string_view listAfter) {
    change_.afterHash = ListHash(listAfter);
    change_.beforeHash.reset();
    if (change_.list == ListKeeping::Size && listAfter.size() >= change_.listSize) {
        change_.beforeHash = ListHash(listAfter.substr(0, change_.listSize));
    }
}

namespace {

// The record as a recorder writes it: what the change expects of the list only where it keeps
// the list.
Change Recorded(const StoredChange& kept, const fs::path& folder, ChangeState state) {
    Change change{kept, folder};
    change.stored.state = state;
    if (change.stored.list == ListKeeping::None) {
        change.stored.afterHash.reset();
    }
    if (change.stored.list != ListKeeping::Size) {
        change.stored.beforeHash.reset();
    }
    return change;
}

}  // namespace

std::expected<void, std::string> ChangeRecorder::Open() {
    try {
        SyncFolder(folder_ / PathFromUtf8(kFilesFolder));
        WriteRecord(Recorded(change_, folder_, ChangeState::Open));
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
    Change change = Recorded(change_, folder_, ChangeState::Done);
    change.stored.afterHash = ListHash(listAfter);
    for (StoredFile& file : change.stored.files) {
        // What the change left, which an undo expects to find; a file that cannot be read now
        // is not compared then.
        try {
            file.left = FileNow(PathFromUtf8(SoundsFile(game_, file.name)));
        } catch (const FileSystemError&) {
        }
    }
    try {
        WriteRecord(change);
    } catch (const FileSystemError& failure) {
        // A change the history cannot take back is not made: it is taken back now.
        const std::string why = failure.what();
        const std::string& what = change_.record.what;
        if (auto rolledBack = RollBack(); !rolledBack) {
            return std::unexpected(
                "The history could not record the " + what + " (" + why +
                "), and taking it back failed too (undo finishes it): " + rolledBack.error());
        }
        return std::unexpected("The history could not record the " + what +
                               ", so it was taken back and nothing was changed: " + why);
    }
    return Prune(game_, kHistoryMaxChanges, 1);
}

std::expected<void, std::string> ChangeRecorder::RollBack() {
    if (open_) {
        if (auto restored = Restore(*lock_, game_, Recorded(change_, folder_, ChangeState::Open));
            !restored) {
            // The record stays: an undo can finish the work.
            return restored;
        }
    }
    Forget(folder_);
    return {};
}

}  // namespace stadivox
