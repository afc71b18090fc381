#pragma once

#include <expected>
#include <optional>
#include <string>

#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "core/chant_shape.h"

namespace stadivox::audio {

// The shape a chant is asked to take: its own words are core's, so that a batch's list can say it.
using stadivox::ChantShape;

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
