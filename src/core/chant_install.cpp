#include "core/chant_install.h"

#include <system_error>

#include "core/change_record.h"
#include "core/chant_source.h"
#include "core/file_system.h"
#include "core/game_lock.h"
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

    const auto lock = LockGame(request.game);
    if (!lock) {
        if (!request.game.HasMatchSoundsList()) {
            return std::unexpected(InstallFailure{InstallError::NoMatchSoundsList, {}});
        }
        const bool busy = lock.error() == GameBusyMessage(request.game);
        return std::unexpected(InstallFailure{
            busy ? InstallError::GameBusy : InstallError::ListUpdateFailed, lock.error()});
    }
    // The list must be able to take the line before the chant goes in: a chant without its line
    // is one the game never plays, and one the user was told was not installed.
    const auto list = ReadListToChange(*lock, request.game);
    if (!list) {
        return std::unexpected(request.game.HasMatchSoundsList()
                                   ? InstallFailure{InstallError::ListUpdateFailed, list.error()}
                                   : InstallFailure{InstallError::NoMatchSoundsList, {}});
    }
    const std::string line = ChantLine(request.kind, request.id);
    const bool listed = ListHoldsLine(*list, line);
    if (!listed) {
        if (auto appendable = CheckListAppendable(*lock, request.game); !appendable) {
            return std::unexpected(InstallFailure{InstallError::ListUpdateFailed,
                                                  appendable.error() + "; nothing was changed"});
        }
    }

    const bool replacing = IsExistingFile(target);
    const std::string chant = std::string(KindName(request.kind)) + " " + request.id;
    auto recorder = ChangeRecorder::Begin(*lock, request.game,
                                          replacing ? ChangeKind::Replace : ChangeKind::Install,
                                          (replacing ? "replacement of " : "install of ") + chant);
    if (!recorder) {
        return std::unexpected(InstallFailure{writeFailed, recorder.error()});
    }
    if (auto kept = recorder->KeepFile(target); !kept) {
        static_cast<void>(recorder->RollBack());
        return std::unexpected(InstallFailure{writeFailed, kept.error()});
    }
    // An append is undone by cutting the list back to this size; an undo expects the list the
    // change leaves.
    recorder->KeepListSize(list->size());
    recorder->ExpectList(listed ? *list : *list + ChantLineAddition(EndOf(*list), line));
    if (auto opened = recorder->Open(); !opened) {
        static_cast<void>(recorder->RollBack());
        return std::unexpected(InstallFailure{writeFailed, opened.error()});
    }
    try {
        RenameOver(staged.path(), target);
        staged.Placed();
    } catch (const FileSystemError& error) {
        static_cast<void>(recorder->RollBack());
        return std::unexpected(InstallFailure{writeFailed, error.what()});
    }

    std::string listAfter = *list;
    InstalledChant result = installed;
    if (!listed) {
        const std::string addition = ChantLineAddition(EndOf(*list), line);
        if (auto appended = AppendToList(*lock, request.game, addition); !appended) {
            // The chant goes back as it was (a new one goes away), as remove and level put
            // back what they changed: the game holds no chant without its line.
            if (auto rolledBack = recorder->RollBack(); !rolledBack) {
                return std::unexpected(InstallFailure{
                    InstallError::ListUpdateFailed,
                    appended.error() + "; putting the chant back failed too (undo finishes it): " +
                        rolledBack.error()});
            }
            return std::unexpected(
                InstallFailure{InstallError::ListUpdateFailed,
                               appended.error() +
                                   (replacing ? "; the chant before was put back"
                                              : "; the chant file was taken out again") +
                                   ", so nothing was changed"});
        }
        listAfter += addition;
        result.lineAdded = true;
    }
    auto finished = recorder->Finish(listAfter);
    if (!finished) {
        return std::unexpected(InstallFailure{writeFailed, finished.error()});
    }
    result.historyDropped = std::move(*finished);
    return result;
}

}  // namespace stadivox
