/*
 * Keeps each change as a numbered folder on disk and puts the game back from it. ScanHistory sorts
 * the entries of the history folder into changes, unreadable records and debris, and that sorting
 * decides what may be undone, what is left alone and what Prune may delete. Restore compares the
 * game with the kept state through IsAsBefore and touches only what differs, so it can be repeated
 * after a failure. Forget renames a folder before deleting it, so that a deletion cut short is
 * recognised as debris by the next scan.
 */
#include "core/change_history_folder.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <variant>

#include "core/change_record.h"
#include "core/match_sounds_list.h"

namespace stadivox::history {
namespace {

std::optional<std::uint64_t> NumberOf(std::string_view name) {
    std::uint64_t number = 0;
    // Only the full padded form that NumberName writes counts, so a folder called "7" is not taken
    // for change 7. The check below also refuses signs and letters.
    if (name.size() != kNumberDigits) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size()) {
        return std::nullopt;
    }
    return number;
}

// A numbered folder: its change, or debris when it has no record (a change that was still keeping
// the old state when its program stopped, before it touched the game), or unreadable.
void ReadNumbered(const fs::path& folder, std::uint64_t number, HistoryScan& scan) {
    const fs::path recordFile = folder / PathFromUtf8(kRecordFile);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(recordFile, error);
    // Must come before the test for a missing record: a stray file with a numbered name has no
    // record inside it either, and as debris it would be deleted by Prune.
    if (!IsPlainFolder(folder)) {
        scan.unreadable.push_back({number, folder, "not a folder"});
        return;
    }
    if (status.type() == fs::file_type::not_found) {
        scan.debris.push_back(folder);
        return;
    }
    // A status that could not be read ends here as well, as unreadable and not as debris, so a
    // record is not deleted just because it could not be looked at.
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
    // Measured from the folder at each scan; Prune and MeasureHistory add up this value.
    change.stored.record.bytes = BytesUnder(folder);
    scan.changes.push_back(std::move(change));
}

// Throws FileSystemError.
std::uint64_t FileHash(const fs::path& path) {
    File file = File::Open(path, FileAccess::ReadSharedForReading);
    std::vector<char> block(std::size_t{1} << 16);
    std::uint64_t hash = kHashStart;
    // Read returns 0 at the end of the file. Hashing block by block gives the same result as
    // hashing all the bytes at once, so the block size can change without affecting recorded
    // hashes.
    while (const std::size_t count = file.Read(block.data(), block.size())) {
        hash = HashOn(hash, std::string_view(block.data(), count));
    }
    return hash;
}

}  // namespace

// Pads with zeros to kNumberDigits, the length NumberOf insists on when it reads the name back.
std::string NumberName(std::uint64_t number) {
    char name[24];
    std::snprintf(name, sizeof name, "%0*llu", kNumberDigits,
                  static_cast<unsigned long long>(number));
    return name;
}

std::string UtcNow() {
    using namespace std::chrono;
    // Cut down to whole seconds first; what is left after taking away the day is the time of day.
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

void WriteRecord(const Change& change) {
    WriteFileAtomically(change.folder / PathFromUtf8(kRecordFile), RecordText(change.stored));
}

// Reports no error: the walk stops at the first one and the sum so far is returned, so a folder
// that is missing or is really a file gives 0.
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

// Does not follow links, so a link to a folder is no plain folder, and neither is a path that does
// not exist.
bool IsPlainFolder(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool IsPlainFile(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

HistoryScan ScanHistory(const GameFolder& game) {
    HistoryScan scan;
    std::error_code error;
    // A history folder that is missing or cannot be opened ends the loop at once and gives an
    // empty scan.
    for (fs::directory_iterator it(HistoryFolder(game), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (const auto number = NumberOf(name)) {
            // Raised before the folder is judged, so debris and unreadable records under a number
            // count towards it too.
            scan.lastNumber = std::max(scan.lastNumber, *number);
            ReadNumbered(it->path(), *number, scan);
        } else if (name.starts_with(kGonePrefix) &&
                   NumberOf(std::string_view(name).substr(kGonePrefix.size())) &&
                   IsPlainFolder(it->path())) {
            // Prune deletes whatever is listed here, which is why the name must be the prefix
            // followed by a full number and the entry a real folder.
            scan.debris.push_back(it->path());
        }
        // Anything else is not this program's: left alone.
    }
    // Directory order is unspecified, while UndoLatestChange takes the last change as the latest
    // and Prune drops from the front. The unreadable records are not sorted.
    std::sort(scan.changes.begin(), scan.changes.end(), [](const Change& a, const Change& b) {
        return a.stored.record.number < b.stored.record.number;
    });
    return scan;
}

void Forget(const fs::path& folder) {
    std::error_code error;
    fs::path gone = folder;
    gone.replace_filename(PathFromUtf8(std::string(kGonePrefix) + Utf8FromPath(folder.filename())));
    // After the rename the numbered name is gone in one step, so a half-deleted folder cannot pass
    // for a record. If the rename fails, the folder is deleted under its own name; a failure to
    // delete is not reported.
    fs::rename(folder, gone, error);
    fs::remove_all(error ? folder : gone, error);
}

fs::path KeptFile(const Change& change, const std::string& name) {
    return change.folder / PathFromUtf8(kFilesFolder) / PathFromUtf8(name);
}

std::uint64_t HashOn(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        // The cast makes bytes above 127 hash alike whether char is signed or not. Recorded hashes
        // are compared with new ones, so a change to this step would make undo take untouched
        // files for changed ones.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// Tells three cases apart: a default FileLeft for no file, size and hash for a regular file, and
// empty for anything else, such as a folder. Throws FileSystemError when the file cannot be read.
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

bool IsAsBefore(const Change& change, const StoredFile& file, const fs::path& target) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    // For a file the change added, "as before" means absent. Links are not followed, so even a
    // dangling link counts as something being there.
    if (!file.existed) {
        return status.type() == fs::file_type::not_found;
    }
    if (status.type() != fs::file_type::regular) {
        return false;
    }
    const fs::path kept = KeptFile(change, file.name);
    // A chant restored by a hard link is the same file as the kept one, which settles it without
    // reading either.
    if (fs::equivalent(kept, target, error)) {
        return true;
    }
    // Sizes are compared first to avoid hashing files that cannot match. Two failed sizes would
    // compare equal too, hence the check of `error`.
    return fs::file_size(kept, error) == fs::file_size(target, error) && !error &&
           FileHash(kept) == FileHash(target);
}

std::string SoundsFile(const GameFolder& game, const std::string& name) {
    return game.SoundsFolder() + name;
}

// Chant files come first, then the list; a failure among the files returns before the list is
// touched. It does not ask whether later work would be lost: UndoLatestChange checks that
// beforehand.
std::expected<void, std::string> Restore(const GameLock& lock, const GameFolder& game,
                                         const Change& change) {
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    try {
        bool changed = false;
        for (const StoredFile& file : change.stored.files) {
            const fs::path target = sounds / PathFromUtf8(file.name);
            // Makes a retry cheap, and leaves the folder unsynced when nothing had to be done.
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
        // One sync after the loop covers all the renames and removals, before the list is put
        // back.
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
                // A list that already has the kept bytes is not written again.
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
            // A list kept by size is restored by cutting off what was added: with a kept size of
            // 1000, a list of 1040 bytes is cut back to 1000, and one of 1000 or fewer is left as
            // it is. If the size cannot be read, CutListBack is still tried.
            if (!error && size <= change.stored.listSize) {
                return {};
            }
            return CutListBack(lock, game, change.stored.listSize);
        }
    }
    return {};
}

// Takes no lock itself; KeepLatestChanges locks the game before calling it. Unreadable records are
// neither dropped nor counted against the bounds.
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
        // Both bounds must hold before dropping stops early. With 102 small finished changes, a
        // maximum of 100 and 1 always kept, the two oldest go and the loop ends at 100.
        if (count <= alwaysKept || (count <= maxChanges && bytes <= kHistoryMaxBytes)) {
            break;
        }
        // An unfinished change is passed over but still counted, as its kept files are needed to
        // take it back; more than `maxChanges` can therefore remain.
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

}  // namespace stadivox::history

namespace stadivox {

fs::path HistoryFolder(const GameFolder& game) {
    return PathFromUtf8(WithTrailingSeparator(game.text())) / "stadivox" / "history";
}

std::uint64_t ListHash(std::string_view bytes) {
    // Starts from the same value as FileHash, so equal bytes give equal hashes whether they come
    // from memory or from a file.
    return history::HashOn(history::kHashStart, bytes);
}

}  // namespace stadivox
