#pragma once

#include <expected>
#include <functional>
#include <string>

#include "core/chant.h"
#include "core/game_folder.h"

namespace stadivox {

// One chant to install: the source file, the game it goes into, and whose chant it is. The
// whole installation uses this one game folder, whatever the windows show meanwhile.
struct InstallRequest {
    std::string source;  // UTF-8 path (on Linux the file system's own bytes)
    GameFolder game;
    std::string id;
    ChantKind kind = ChantKind::Player;
};

struct InstalledChant {
    // The chant file written; empty when the source is neither ".wav" nor ".mp3" by its exact
    // name, and nothing was installed.
    std::string file;
    bool lineAdded = false;
};

enum class InstallError {
    NoId,
    NoMatchSoundsList,
    CopyFailed,
    DecodingFailed,    // also a failed registration after decoding
    ListUpdateFailed,  // registration of a copied WAV file failed; see InstallFailure::detail
};

struct InstallFailure {
    InstallError error;
    std::string detail;  // the system's or the decoder's own message, when there is one
};

using InstallResult = std::expected<InstalledChant, InstallFailure>;

// Decodes an audio file into a PCM WAV file that replaces `target` only when complete. The
// error is a message for the record; the user sees the decoding text.
using ChantDecoder = std::function<std::expected<void, std::string>(const std::string& source,
                                                                    const std::string& target)>;

// Puts the chant file into the game's sounds folder (a ".wav" source copied, an ".mp3" source
// decoded) and registers its line in the match-sounds list. The sounds folder must exist. A
// failure never leaves a broken chant file: a replaced chant stays as it was.
InstallResult InstallChant(const InstallRequest& request, const ChantDecoder& decode);

}  // namespace stadivox
