#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/chant.h"
#include "core/chant_shape.h"
#include "core/file_system.h"
#include "core/match_sounds_text.h"

namespace stadivox {

// The reason a file with no audio name is passed over.
inline constexpr char kNoAudioName[] =
    "not an audio file name (.mp3 .wav .flac .ogg .oga .opus .webm .m4a .aac .mp4)";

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

}  // namespace stadivox
