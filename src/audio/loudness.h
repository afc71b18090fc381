#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "audio/pcm_sound.h"

namespace stadivox::audio {

// EBU R128 measures of a sound: its integrated loudness in LUFS and its true peak in dBTP (the
// peak between the samples too); both empty for silence, which has neither.
struct Loudness {
    std::optional<double> integrated;
    std::optional<double> truePeak;
};

std::expected<Loudness, std::string> MeasureLoudness(const PcmSound& sound);

// The median of some measured loudnesses; empty when there are none.
std::optional<double> MedianLoudness(std::vector<double> loudnesses);

}  // namespace stadivox::audio
