#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/chant_install.h"
#include "core/file_system.h"
#include "core/match_sounds_text.h"

namespace stadivox {

// One chant of a batch.
struct BatchItem {
    ChantRef chant;
    std::string source;  // UTF-8 path (on Linux the file system's own bytes)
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
// is taken from the list's folder.
std::expected<BatchPlan, std::string> PlanFromListFile(const fs::path& listFile);

struct BatchResult {
    std::vector<BatchItem> installed;  // new chants
    std::vector<BatchItem> replaced;   // chants whose file was there before
    std::vector<SkippedSource> skipped;
    // Sources named .wav that the game cannot play, decoded into chants it plays, not copied.
    std::vector<std::string> convertedWavs{};
    // The oldest changes the history dropped to make room for this batch.
    std::vector<std::string> historyDropped{};
};

// Called from the workers as each item ends: how many have ended, of how many.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// Installs every chant of the plan: the files are copied or decoded (RoadOf) on `workers` threads
// under temporary names, then, under the game's lock, all are put in place and the list gains all
// new lines in one step (its old state kept as match_sounds.cfg.bak); the batch is one change in
// the game's history. A bad source skips only itself. `decode` must allow calls from several
// threads at once. An error, with nothing changed, when the game has no list, the list cannot
// be written, or the game stays busy.
std::expected<BatchResult, std::string> InstallMany(const GameFolder& game, const BatchPlan& plan,
                                                    const ChantDecoder& decode, std::size_t workers,
                                                    const BatchProgress& onProgress);

}  // namespace stadivox
