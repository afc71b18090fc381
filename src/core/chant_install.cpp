#include "core/chant_install.h"

#include <system_error>

#include "core/chant_source.h"
#include "core/file_system.h"
#include "core/game_change.h"
#include "core/match_sounds.h"
#include "core/match_sounds_list.h"
#include "core/match_sounds_text.h"
#include "core/text_encoding.h"

namespace stadivox {

StagedFile::~StagedFile() {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
}

InstallResult InstallChant(const InstallRequest& request, const ChantDecoder& decode) {
    if (request.id.empty()) {
        return std::unexpected(InstallFailure{InstallError::NoId, {}});
    }
    if (!request.game.HasMatchSoundsList()) {
        return std::unexpected(InstallFailure{InstallError::NoMatchSoundsList, {}});
    }

    if (!ConfirmTakesSource(request.source)) {
        return InstalledChant{};
    }
    const fs::path source = PathFromUtf8(request.source);
    if (auto why = WhyNotRegularFile(source)) {
        return std::unexpected(InstallFailure{
            HasWavName(request.source) ? InstallError::CopyFailed : InstallError::DecodingFailed,
            std::move(*why)});
    }
    if (auto refusal = RefusalOf(source)) {
        return std::unexpected(
            InstallFailure{InstallError::SourceRefused, std::move(refusal->reason), refusal->flaw});
    }
    const bool copy = RoadOf(source) == SourceRoad::Copy;
    // The decoding road has always reported a failure of its own writing with its own text.
    const InstallError writeFailed = copy ? InstallError::CopyFailed : InstallError::DecodingFailed;

    // The file is written under a temporary name without the lock (a long decoding must not
    // keep other programs waiting), then renamed into place under it.
    InstalledChant installed{request.game.ChantFile(request.kind, request.id), false};
    installed.convertedWav = !copy && HasWavName(request.source);
    const fs::path target = PathFromUtf8(installed.file);
    StagedFile staged(TemporaryNameBeside(target));
    if (copy) {
        try {
            CopyFileAtomically(source, staged.path());
        } catch (const std::system_error& error) {
            return std::unexpected(InstallFailure{writeFailed, error.what()});
        }
    } else if (auto decoded = decode(request.source, Utf8FromPath(staged.path())); !decoded) {
        return std::unexpected(InstallFailure{writeFailed, decoded.error()});
    }

    auto change = GameChange::Begin(request.game);
    if (!change) {
        switch (change.error().problem) {
            case ChangeProblem::GameBusy:
                return std::unexpected(
                    InstallFailure{InstallError::GameBusy, std::move(change.error().message)});
            case ChangeProblem::NoList:
                return std::unexpected(InstallFailure{InstallError::NoMatchSoundsList, {}});
            default:
                // The list must be able to take the line before the chant goes in: a chant
                // without its line is one the game never plays, and one the user was told was
                // not installed.
                return std::unexpected(InstallFailure{InstallError::ListUpdateFailed,
                                                      std::move(change.error().message)});
        }
    }
    const std::string& list = change->list();
    const std::string line = ChantLine(request.kind, request.id);
    const bool listed = ListHoldsLine(list, line);
    if (!listed) {
        if (auto appendable = CheckListAppendable(change->lock(), request.game); !appendable) {
            return std::unexpected(InstallFailure{InstallError::ListUpdateFailed,
                                                  appendable.error() + "; nothing was changed"});
        }
    }
    const std::string addition = listed ? std::string() : ChantLineAddition(EndOf(list), line);

    const bool replacing = IsExistingFile(target);
    const std::string chant = std::string(KindName(request.kind)) + " " + request.id;
    if (auto started = change->Start(ChangeScope{
            .kind = replacing ? ChangeKind::Replace : ChangeKind::Install,
            .what = (replacing ? "replacement of " : "install of ") + chant,
            .putsBack = "the chant",
            .files = {target},
            .list = ListChange::Append,
            .listAfter = list + addition,
        });
        !started) {
        return std::unexpected(InstallFailure{writeFailed, std::move(started.error().message)});
    }
    try {
        RenameOver(staged.path(), target);
        staged.Placed();
    } catch (const FileSystemError& error) {
        return std::unexpected(InstallFailure{writeFailed, change->Fail(error.what()).message});
    }

    InstalledChant result = installed;
    if (!listed) {
        if (auto appended = AppendToList(change->lock(), request.game, addition); !appended) {
            // The chant goes back as it was (a new one goes away), as remove and level put
            // back what they changed: the game holds no chant without its line.
            return std::unexpected(InstallFailure{
                InstallError::ListUpdateFailed,
                change
                    ->Fail(appended.error(), replacing
                                                 ? "; the chant before was put back, so nothing "
                                                   "was changed"
                                                 : "; the chant file was taken out again, so "
                                                   "nothing was changed")
                    .message});
        }
        result.lineAdded = true;
    }
    auto finished = change->Commit(list + addition);
    if (!finished) {
        return std::unexpected(InstallFailure{writeFailed, std::move(finished.error().message)});
    }
    result.historyDropped = std::move(*finished);
    return result;
}

}  // namespace stadivox
