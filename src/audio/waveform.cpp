#include "audio/waveform.h"

#include <algorithm>
#include <limits>

namespace stadivox::audio {

std::vector<WaveformColumn> WaveformColumns(const PcmSound& sound, std::size_t width) {
    const std::size_t frames = sound.Frames();
    if (frames == 0 || width == 0) {
        return {};
    }
    const auto channels = static_cast<std::size_t>(sound.channels);
    std::vector<WaveformColumn> columns(width);
    for (std::size_t x = 0; x < width; ++x) {
        // A sound shorter than the view gives each of its frames several columns.
        const std::size_t first = std::min(x * frames / width, frames - 1);
        const std::size_t last = std::clamp((x + 1) * frames / width, first + 1, frames);
        WaveformColumn column{std::numeric_limits<std::int16_t>::max(),
                              std::numeric_limits<std::int16_t>::min()};
        for (std::size_t i = first * channels; i < last * channels; ++i) {
            column.low = std::min(column.low, sound.samples[i]);
            column.high = std::max(column.high, sound.samples[i]);
        }
        columns[x] = column;
    }
    return columns;
}

double SoundLength(const PcmSound& sound) {
    return sound.rate > 0 ? static_cast<double>(sound.Frames()) / sound.rate : 0;
}

}  // namespace stadivox::audio
