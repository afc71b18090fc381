#include "core/match_sounds_list.h"

#include "core/game_change.h"
#include "core/match_sounds_text.h"

namespace stadivox {

fs::path ListTarget(const GameFolder& game) {
    const fs::path list = PathFromUtf8(game.MatchSoundsList());
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(list, error))) {
        return list;
    }
    // Links are followed to the end; the target's folder takes the new file, so the rename
    // replaces the file the link names and the link itself stays.
    const fs::path target = fs::canonical(list, error);
    return error ? list : target;
}

std::string ReadOnlyListMessage(const GameFolder& game) {
    return "The match-sounds list is read-only, so it was not changed: " + game.MatchSoundsList() +
           ": " + std::make_error_code(std::errc::permission_denied).message();
}

std::optional<std::string> ListRefusal(const GameFolder& game, std::string_view bytes) {
    if (const auto problem = ListFormatProblem(bytes)) {
        return "The match-sounds list " + std::string(*problem) +
               ", which Stadivox does not read or change (it takes 8-bit text with CR LF or LF "
               "line ends): " +
               game.MatchSoundsList();
    }
    return std::nullopt;
}

std::expected<std::string, std::string> ReadMatchSoundsList(const GameFolder& game) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected("The game has no match-sounds list: " + game.MatchSoundsList());
    }
    std::string bytes;
    try {
        bytes = ReadFileBytes(PathFromUtf8(game.MatchSoundsList()));
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    if (auto refusal = ListRefusal(game, bytes)) {
        return std::unexpected(std::move(*refusal));
    }
    return bytes;
}

std::expected<std::string, std::string> ReadListToChange(const GameLock&, const GameFolder& game) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected("The game has no match-sounds list: " + game.MatchSoundsList());
    }
    if (IsReadOnlyFile(ListTarget(game))) {
        return std::unexpected(ReadOnlyListMessage(game));
    }
    // Read through the link, so that a failure names the list the user knows.
    return ReadMatchSoundsList(game);
}

std::expected<void, std::string> CheckListAppendable(const GameLock&, const GameFolder& game) {
    try {
        File file =
            File::Open(PathFromUtf8(game.MatchSoundsList()), FileAccess::AppendSharedForReading);
        file.Close();
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

std::expected<void, std::string> AppendToList(const GameLock&, const GameFolder& game,
                                              std::string_view addition) {
    const fs::path list = PathFromUtf8(game.MatchSoundsList());
    std::uint64_t size = 0;
    std::optional<File> file;
    try {
        file = File::Open(list, FileAccess::AppendSharedForReading);
        size = file->Size();
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    try {
        file->Write(addition);
        file->FlushToDisk();
        file->Close();
        return {};
    } catch (const FileSystemError& error) {
        std::string message = error.what();
        try {
            if (file->IsOpen()) {
                file->Truncate(size);
                file->FlushToDisk();
                file->Close();
                return std::unexpected(message + "; the list was left as it was");
            }
        } catch (const FileSystemError& cut) {
            message += std::string("; cutting the list back failed too: ") + cut.what();
        }
        return std::unexpected(message);
    }
}

std::expected<void, std::string> CutListBack(const GameLock&, const GameFolder& game,
                                             std::uint64_t size) {
    try {
        File file = File::Open(ListTarget(game), FileAccess::ReadWriteSharedForReading);
        if (file.Size() > size) {
            file.Truncate(size);
            file.FlushToDisk();
        }
        file.Close();
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

PreparedList::PreparedList(GameFolder game, std::unique_ptr<AtomicFileWriter> writer)
    : game_(std::move(game)), writer_(std::move(writer)) {}
PreparedList::PreparedList(PreparedList&&) noexcept = default;
PreparedList& PreparedList::operator=(PreparedList&&) noexcept = default;
PreparedList::~PreparedList() = default;

std::expected<PreparedList, std::string> PreparedList::Prepare(const GameLock&,
                                                               const GameFolder& game,
                                                               std::string_view after) {
    try {
        auto writer = std::make_unique<AtomicFileWriter>(ListTarget(game));
        writer->file().Write(after);
        writer->file().FlushToDisk();
        return PreparedList(game, std::move(writer));
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
}

std::expected<void, std::string> PreparedList::Commit(std::string_view before) {
    try {
        fs::path backup = PathFromUtf8(game_.MatchSoundsList());
        backup += PathFromUtf8(kListBackupSuffix);
        WriteFileAtomically(backup, before);
        writer_->Commit();
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

std::expected<void, std::string> RestoreList(const GameLock&, const GameFolder& game,
                                             std::string_view after) {
    try {
        WriteFileAtomically(ListTarget(game), after);
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

std::expected<void, std::string> ReplaceMatchSoundsList(const GameFolder& game,
                                                        std::string_view before,
                                                        std::string_view after) {
    // Not a change of the history: the lock and the list's read only.
    auto change = GameChange::Begin(game);
    if (!change) {
        return std::unexpected(std::move(change.error().message));
    }
    // A line that the game's tools added meanwhile must not be lost.
    if (change->list() != before) {
        return std::unexpected("The match-sounds list changed meanwhile; nothing was changed: " +
                               game.MatchSoundsList());
    }
    auto prepared = PreparedList::Prepare(change->lock(), game, after);
    if (!prepared) {
        return std::unexpected(prepared.error());
    }
    return prepared->Commit(before);
}

}  // namespace stadivox
