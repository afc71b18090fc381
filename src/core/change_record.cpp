/*
 * Keeps what one change to the game is about to touch in a numbered folder of the history, so that
 * the change can be undone. Begin picks the number, the Keep calls store files and list, Open
 * writes the record before the game changes, and Finish writes it again as done or RollBack
 * restores and forgets. All of them build on one StoredChange in memory, which reaches the disk
 * only through Recorded. Failures come back as text for the user.
 */
#include "core/change_record.h"

#include <optional>

#include "core/change_history_folder.h"
#include "core/match_sounds_list.h"

namespace stadivox {

using namespace history;

// The lock is held by pointer and not owned, so it must outlive the recorder; RollBack hands it on
// to Restore.
ChangeRecorder::ChangeRecorder(const GameLock& lock, GameFolder game, fs::path folder,
                               StoredChange change)
    : lock_(&lock),
      game_(std::move(game)),
      folder_(std::move(folder)),
      change_(std::move(change)) {}

std::expected<ChangeRecorder, std::string> ChangeRecorder::Begin(const GameLock& lock,
                                                                 const GameFolder& game,
                                                                 ChangeKind kind,
                                                                 std::string what) {
    const HistoryScan scan = ScanHistory(game);
    // A change on top of one stopped part-way would leave the game in a state no undo gives
    // back: the interrupted one is undone first, on the user's word.
    if (!scan.changes.empty()) {
        // The scan lists changes oldest first, so the last one is the latest.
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
    // Folder names have eight digits, so 99999999 is the last number that fits.
    if (scan.lastNumber + 1 > kLastNumber) {
        return std::unexpected(
            "The game's history has no number left for another change, so nothing was changed.");
    }
    // After a last number of 41 the folder is "00000042". Numbers continue from the highest one
    // the scan reports, not from the count of changes.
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
    // A second call for the same name keeps the first copy, since by then the file may no longer
    // be as it was before the change.
    for (const StoredFile& kept : change_.files) {
        if (kept.name == name) {
            return {};
        }
    }
    std::error_code error;
    // symlink_status looks at the link itself while is_regular_file follows it, so a link to a
    // regular file is both "exists" and a symlink here.
    const fs::file_status status = fs::symlink_status(chantFile, error);
    const bool exists = fs::is_regular_file(chantFile, error);
    const fs::path kept = folder_ / PathFromUtf8(kFilesFolder) / PathFromUtf8(name);
    try {
        if (exists && fs::is_symlink(status)) {
            // The history keeps plain files only: a chant that is a link is kept as its bytes.
            CopyFileAtomically(chantFile, kept);
        } else if (exists) {
            // Where this makes a hard link, the kept name shares its bytes with the original, so
            // the change must replace the chant file and not write into it.
            LinkOrCopy(chantFile, kept);
        }
    } catch (const std::system_error& failure) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(failure.what()));
    }
    // Added only once the copy has succeeded, so the record names no file as kept that is not
    // there. What the change left is filled in by Finish.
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
    // Set after the copy, so a failed one does not leave a record that claims to hold the list's
    // bytes.
    change_.list = ListKeeping::Bytes;
    return {};
}

// Enough only for a change that appends: the old list is then the first `size` bytes of the new
// one.
void ChangeRecorder::KeepListSize(std::uint64_t size) {
    change_.list = ListKeeping::Size;
    change_.listSize = size;
}

// Call it after KeepListSize, whose size it needs. With a kept size of 100 and a new list of 130
// bytes, the hash before covers the first 100 bytes; without a kept size there is no hash before.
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
    // Works on a copy, so the recorder's own change stays as it was and can be written again in
    // another state.
    Change change{kept, folder};
    change.stored.state = state;
    if (change.stored.list == ListKeeping::None) {
        change.stored.afterHash.reset();
    }
    // ReadRecordText refuses a "before=" beside any list keeping but a size, so it must not be
    // written.
    if (change.stored.list != ListKeeping::Size) {
        change.stored.beforeHash.reset();
    }
    return change;
}

}  // namespace

std::expected<void, std::string> ChangeRecorder::Open() {
    try {
        // The folder of kept files is synced before the record that names them is written.
        SyncFolder(folder_ / PathFromUtf8(kFilesFolder));
        WriteRecord(Recorded(change_, folder_, ChangeState::Open));
    } catch (const FileSystemError& failure) {
        return std::unexpected(
            "The change cannot be kept in the game's history, so nothing was "
            "changed: " +
            std::string(failure.what()));
    }
    // Set only when the record is written: it tells RollBack that the game may have changed.
    open_ = true;
    return {};
}

std::expected<std::vector<std::string>, ChangeFailure> ChangeRecorder::Finish(
    std::string_view listAfter) {
    Change change = Recorded(change_, folder_, ChangeState::Done);
    // Set after Recorded, which drops the hash when no list was kept: a finished record needs
    // "after=" even then, or it is refused when read.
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
            return std::unexpected(ChangeFailure{
                ChangeProblem::TakeBackFailed,
                "The history could not record the " + what + " (" + why +
                    "), and taking it back failed too (undo finishes it): " + rolledBack.error()});
        }
        return std::unexpected(ChangeFailure{
            ChangeProblem::Failed, "The history could not record the " + what +
                                       ", so it was taken back and nothing was changed: " + why});
    }
    // Runs only once the record is marked done; the 1 keeps the change just finished from being
    // dropped.
    return Prune(game_, kHistoryMaxChanges, 1);
}

std::expected<void, std::string> ChangeRecorder::RollBack() {
    // Before Open the game is still untouched, so there is only the folder to remove.
    if (open_) {
        if (auto restored = Restore(*lock_, game_, Recorded(change_, folder_, ChangeState::Open));
            !restored) {
            // The record stays: an undo can finish the work.
            return restored;
        }
    }
    // Comes last because the folder holds the kept copies that Restore reads.
    Forget(folder_);
    return {};
}

}  // namespace stadivox
