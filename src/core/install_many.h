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
#include "core/install_plan.h"
#include "core/match_sounds_text.h"

namespace stadivox {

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
