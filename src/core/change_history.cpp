#include "core/change_history.h"

#include <algorithm>
#include <optional>

#include "core/change_history_folder.h"
#include "core/change_record.h"
#include "core/change_record_text.h"
#include "core/match_sounds_list.h"

namespace stadivox {

using namespace history;

namespace {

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
        return std::unexpected(lock.error().message);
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

std::expected<std::vector<std::string>, std::string> KeepLatestChanges(const GameFolder& game,
                                                                       std::size_t count) {
    const auto lock = LockGame(game);
    if (!lock) {
        return std::unexpected(lock.error().message);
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

}  // namespace stadivox
