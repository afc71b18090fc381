#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/chant_install.h"
#include "core/chant_shape.h"
#include "core/file_system.h"
#include "core/match_sounds_text.h"

namespace stadivox {

// One chant of a batch.
struct BatchItem {
    ChantRef chant;
    std::string source;  // UTF-8 path (on Linux the file system's own bytes)
    // Cut, faded and levelled on the way in. Asking nothing installs the source as a single
    // install does: a WAV file the game plays copied byte for byte, anything else decoded.
    ChantShape shape{};
    // Brought to the median loudness of the game's chants instead of shape.loudness: the batch
    // tells that loudness once, before any of its chants is installed.
    bool loudnessOfTheGame = false;

    bool AsksForShaping() const { return shape.AsksForAnything() || loudnessOfTheGame; }
};

struct SkippedSource {
    std::string source;
    std::string reason;
};

struct BatchPlan {
    std::vector<BatchItem> items;
    std::vector<SkippedSource> skipped;
};

// The chants of a folder: files named pl_<ID>.<ext> and tm_<ID>.<ext>, or <ID>.<ext> when
// `kindOfBareIds` gives their kind, with an audio name (HasAudioName) in any letter case. Other
// audio files are skipped with the reason; files of other types are left alone.
std::expected<BatchPlan, std::string> PlanFromFolder(const fs::path& folder,
                                                     std::optional<ChantKind> kindOfBareIds);

// The same for files picked one by one (dropped on the window, say); files of other types are
// skipped with the reason.
BatchPlan PlanFromFiles(const std::vector<fs::path>& files, std::optional<ChantKind> kindOfBareIds);

// The chants of a text list, one per line: kind (player or team), a tab, the ID, a tab, the
// source path. Empty lines and lines starting with "#" are skipped silently; a relative path
// is taken from the list's folder. Five more columns may follow the path, each after a tab and
// each left blank when not asked: loudness (LUFS or "game"), start, end, fade-in and fade-out
// (seconds). A line with a value that is none of these is skipped with its line number and the
// column named. A path holding tabs, which older lists could name, is still read whole when a
// file of that name exists.
std::expected<BatchPlan, std::string> PlanFromListFile(const fs::path& listFile);

struct BatchResult {
    std::vector<BatchItem> installed;  // new chants
    std::vector<BatchItem> replaced;   // chants whose file was there before
    std::vector<SkippedSource> skipped;
    // Sources named .wav that the game cannot play, decoded into chants it plays, not copied.
    std::vector<std::string> convertedWavs{};
    // The oldest changes the history dropped to make room for this batch.
    std::vector<std::string> historyDropped{};
    // How each chant cut, faded or levelled came out: "-16.0 LUFS, true peak -3.1 dBTP, ...".
    std::vector<std::pair<ChantRef, std::string>> shaped{};
    // Where the loudness of the game's chants came from, when items asked for it: "-18.2 LUFS,
    // the median of the 12 chants in the game".
    std::string loudnessOfTheGame{};
};

// Writes `source` cut, faded and levelled as `shape` asks into a 16-bit PCM WAV file at `target`
// that replaces it only when complete, and says how the chant came out. Called from several
// threads at once.
using ChantShaper = std::function<std::expected<std::string, std::string>(
    const std::string& source, const ChantShape& shape, const std::string& target)>;

// Called from the workers as each item ends: how many have ended, of how many.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// Installs every chant of the plan: the files are copied or decoded (RoadOf) on `workers` threads
// under temporary names, then, under the game's lock, all are put in place and the list gains all
// new lines in one step (its old state kept as match_sounds.cfg.bak); the batch is one change in
// the game's history. A bad source skips only itself. `decode` must allow calls from several
// threads at once. An error, with nothing changed, when the game has no list, the list cannot
// be written, or the game stays busy. An item that asks for shaping goes through `shape`; one
// that asks for the game's loudness must have had it told (InstallBatch does), else it is
// skipped.
std::expected<BatchResult, std::string> InstallMany(const GameFolder& game, const BatchPlan& plan,
                                                    const ChantDecoder& decode, std::size_t workers,
                                                    const BatchProgress& onProgress,
                                                    const ChantShaper& shape = {});

}  // namespace stadivox
