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
    const bool copy = RoadOf(source) == SourceRoad::Copy;
    // The decoding road has always reported any failure after the decoding with its own text.
    const InstallError writeFailed = copy ? InstallError::CopyFailed : InstallError::DecodingFailed;
    const InstallError listFailed =
        copy ? InstallError::ListUpdateFailed : InstallError::DecodingFailed;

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
        return std::unexpected(
            InstallFailure{busy ? InstallError::GameBusy : listFailed, lock.error()});
    }
    const bool replacing = IsExistingFile(target);
    const std::string chant = std::string(KindName(request.kind)) + " " + request.id;
    auto recorder = ChangeRecorder::Begin(*lock, request.game,
                                          replacing ? ChangeKind::Replace : ChangeKind::Install,
                                          (replacing ? "replacement of " : "install of ") + chant);
    if (!recorder) {
        return std::unexpected(InstallFailure{writeFailed, recorder.error()});
    }
    // The list as it is before the change, when it can be changed at all: an append is undone by
    // cutting the list back to this size.
    const auto list = ReadListToChange(*lock, request.game);
    if (auto kept = recorder->KeepFile(target); !kept) {
        static_cast<void>(recorder->RollBack());
        return std::unexpected(InstallFailure{writeFailed, kept.error()});
    }
    if (list) {
        recorder->KeepListSize(list->size());
        const std::string line = ChantLine(request.kind, request.id);
        recorder->ExpectList(
            ListHoldsLine(*list, line) ? *list : *list + ChantLineAddition(EndOf(*list), line));
    }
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

    // The chant file stays when its line cannot be added, as it always has.
    std::string listAfter;
    InstallResult result = installed;
    if (!list) {
        result = std::unexpected(request.game.HasMatchSoundsList()
                                     ? InstallFailure{listFailed, list.error()}
                                     : InstallFailure{InstallError::NoMatchSoundsList, {}});
    } else if (ListHoldsLine(*list, ChantLine(request.kind, request.id))) {
        listAfter = *list;
    } else {
        const std::string addition =
            ChantLineAddition(EndOf(*list), ChantLine(request.kind, request.id));
        if (auto appended = AppendToList(*lock, request.game, addition); !appended) {
            listAfter = *list;
            result = std::unexpected(InstallFailure{listFailed, appended.error()});
        } else {
            listAfter = *list + addition;
            result->lineAdded = true;
        }
    }
    if (!list) {
        try {
            listAfter = ReadFileBytes(ListTarget(request.game));
        } catch (const FileSystemError&) {
            // No list to compare: an undo of this change finds a different one and refuses.
        }
    }
    auto finished = recorder->Finish(listAfter);
    if (!finished) {
        return std::unexpected(InstallFailure{writeFailed, finished.error()});
    }
    if (result) {
        result->historyDropped = std::move(*finished);
    }
    return result;
}

}  // namespace stadivox
