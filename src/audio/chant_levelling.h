#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/chant_shaping.h"
#include "core/game_folder.h"
#include "core/match_sounds_text.h"

namespace stadivox::audio {

using stadivox::LoudnessTarget;

// Where the game's chants are too few to tell their median, this serves instead.
inline constexpr double kDefaultChantLoudness = -16.0;
inline constexpr std::size_t kChantsToTellTheGame = 3;

struct ResolvedLoudness {
    double lufs = kDefaultChantLoudness;
    std::string how;  // "-16.0 LUFS", "-18.2 LUFS, the median of 12 chants in the game", ...
    // When matching the game: how many of its chants were measured (fewer than
    // kChantsToTellTheGame, and the default served).
    std::optional<std::size_t> gameChants{};
};

// The target in LUFS, saying where it came from.
std::expected<ResolvedLoudness, std::string> ResolveLoudness(const GameFolder& game,
                                                             const LoudnessTarget& target);

struct LevelledChant {
    ChantRef chant;
    ShapeReport report;
};

struct LevelResult {
    std::vector<LevelledChant> levelled;
    std::vector<std::pair<ChantRef, std::string>> skipped;  // with the reason
    std::vector<std::string> historyDropped;
};

// Brings installed chants to `lufs` (all of them when `chants` is empty), as one change in the
// game's history under its lock: each file is rewritten as a 16-bit PCM WAV that replaces it only
// once complete. A chant without a file, or one the game cannot play, is skipped with its reason.
std::expected<LevelResult, std::string> LevelChants(const GameFolder& game,
                                                    const std::vector<ChantRef>& chants,
                                                    double lufs);

}  // namespace stadivox::audio
