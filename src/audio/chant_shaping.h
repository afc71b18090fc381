#pragma once

#include <expected>
#include <optional>
#include <string>

#include "audio/loudness.h"
#include "audio/pcm_sound.h"

namespace stadivox::audio {

// What a player asks of a chant before it goes into the game: a part cut out of a longer
// recording, faded in from and out to silence, and brought to a loudness. Times are seconds,
// cut to the sample.
struct ChantShape {
    std::optional<double> start;
    std::optional<double> end;
    double fadeIn = 0;
    double fadeOut = 0;
    std::optional<double> loudness;  // LUFS

    bool AsksForAnything() const {
        return start || end || fadeIn > 0 || fadeOut > 0 || loudness.has_value();
    }
};

// Levelling never lets the true peak pass this: a chant that would stays quieter instead.
inline constexpr double kTruePeakCeiling = -1.0;

struct ShapeReport {
    Loudness before;  // after cutting and fading, before the gain
    Loudness after;
    double gain = 0;  // dB
    // The true peak ceiling held the gain below what the loudness asked for.
    bool heldByPeak = false;
};

// Cuts, fades and levels `sound` in that order. Refused, leaving the sound as it was, when a
// time lies outside the sound, the part is empty, or levelling is asked of silence.
std::expected<ShapeReport, std::string> ShapeChant(PcmSound& sound, const ChantShape& shape);

}  // namespace stadivox::audio
