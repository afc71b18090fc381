#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/pcm_sound.h"

namespace stadivox::audio {

// One pixel column of a drawn waveform: the quietest and the loudest sample of the frames it
// stands for, over every channel.
struct WaveformColumn {
    std::int16_t low = 0;
    std::int16_t high = 0;

    bool operator==(const WaveformColumn&) const = default;
};

// The sound as `width` columns, for both shells to draw alike. Empty for an empty sound.
std::vector<WaveformColumn> WaveformColumns(const PcmSound& sound, std::size_t width);

// How long the sound lasts, in seconds.
double SoundLength(const PcmSound& sound);

}  // namespace stadivox::audio
