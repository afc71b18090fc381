#include "core/chant_install.h"

#include <system_error>

#include "core/file_system.h"
#include "core/match_sounds.h"

namespace stadivox {
namespace {

// Extensions are compared byte for byte: "song.WAV" takes neither branch.
constexpr std::string_view kWavExtension = ".wav";
constexpr std::string_view kMp3Extension = ".mp3";

}  // namespace

InstallResult InstallChant(const InstallRequest& request, const ChantDecoder& decode) {
    if (request.id.empty()) {
        return std::unexpected(InstallFailure{InstallError::NoId, {}});
    }
    if (!request.game.HasMatchSoundsList()) {
        return std::unexpected(InstallFailure{InstallError::NoMatchSoundsList, {}});
    }

    const std::string_view extension = ExtensionOf(request.source);
    const bool isWav = extension == kWavExtension;
    if (!isWav && extension != kMp3Extension) {
        return InstalledChant{};
    }

    InstalledChant installed{request.game.ChantFile(request.kind, request.id), false};
    if (isWav) {
        try {
            CopyFileAtomically(PathFromUtf8(request.source), PathFromUtf8(installed.file));
        } catch (const std::system_error& error) {
            return std::unexpected(InstallFailure{InstallError::CopyFailed, error.what()});
        }
    } else if (auto decoded = decode(request.source, installed.file); !decoded) {
        return std::unexpected(InstallFailure{InstallError::DecodingFailed, decoded.error()});
    }

    const auto registered = RegisterChantLine(request.game, ChantLine(request.kind, request.id));
    if (registered) {
        installed.lineAdded = *registered;
        return installed;
    }
    const RegistrationFailure& failure = registered.error();
    if (failure.reason == RegistrationFailure::Reason::MissingList) {
        return std::unexpected(InstallFailure{InstallError::NoMatchSoundsList, {}});
    }
    // The MP3 road has always reported any failure after the decoding with its decoding text.
    return std::unexpected(InstallFailure{
        isWav ? InstallError::ListUpdateFailed : InstallError::DecodingFailed, failure.message});
}

}  // namespace stadivox
