#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/chant.h"
#include "core/file_system.h"
#include "core/game_folder.h"
#include "core/wav_facts.h"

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
    // The chant file written; empty when the confirm action does not take the source by its
    // name (ConfirmTakesSource), and nothing was installed.
    std::string file;
    bool lineAdded = false;
    // A source named .wav that the game cannot play was decoded into one it plays, not copied.
    bool convertedWav = false;
    // The oldest changes the history dropped to make room for this one.
    std::vector<std::string> historyDropped{};
};

enum class InstallError {
    NoId,
    NoMatchSoundsList,
    CopyFailed,
    DecodingFailed,  // also a failed registration after decoding
    // The list cannot take the chant's line (read-only, not plain text, a failed append): the
    // chant was not put in place, or was put back. See InstallFailure::detail.
    ListUpdateFailed,
    GameBusy,       // another program kept the game's lock; nothing was changed
    SourceRefused,  // a WAV file no chant is made from (InstallFailure::flaw); nothing changed
};

struct InstallFailure {
    InstallError error;
    std::string detail;             // the system's or the decoder's own message, when there is one
    std::optional<WavFlaw> flaw{};  // for SourceRefused
};

using InstallResult = std::expected<InstalledChant, InstallFailure>;

// Decodes an audio file into a PCM WAV file that replaces `target` only when complete. The
// error is a message for the record; the user sees the decoding text.
using ChantDecoder = std::function<std::expected<void, std::string>(const std::string& source,
                                                                    const std::string& target)>;

// A temporary file in the sounds folder that the install renames into place; removed unless it
// was.
class StagedFile {
public:
    explicit StagedFile(fs::path path) : path_(std::move(path)) {}
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();
    const fs::path& path() const { return path_; }
    // The file is in place under its real name: nothing to remove any more.
    void Placed() { path_.clear(); }

private:
    fs::path path_;
};

// Puts the chant file into the game's sounds folder (a WAV file the game plays copied, any
// other audio decoded: RoadOf) and registers its line in the match-sounds list. The sounds folder
// must exist. A failure changes nothing: a replaced chant stays as it was, and a list that cannot
// take the line (missing, read-only, not plain text) is found before the chant goes in; an
// append that fails after it puts the chant back. Only a regular file is read (never a pipe or a
// device), and a WAV file only when a chant can be made of it (RefusalOf). The file is written
// under a temporary name first; putting it in place and adding the line happen under the game's
// lock and are kept in the game's history.
InstallResult InstallChant(const InstallRequest& request, const ChantDecoder& decode);

}  // namespace stadivox
