#include "audio/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace stadivox::audio {
namespace {

struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

// Samples are handed to the meter a second at a time: libebur128 takes any count, and this
// keeps its work in cache.
constexpr std::size_t kSecondsPerCall = 1;

}  // namespace

std::expected<Loudness, std::string> MeasureLoudness(const PcmSound& sound) {
    if (sound.channels <= 0 || sound.rate <= 0) {
        return std::unexpected(std::string("The sound has no channels or no rate"));
    }
    const std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(static_cast<unsigned>(sound.channels), static_cast<unsigned long>(sound.rate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
    if (!state) {
        return std::unexpected(std::string("The loudness meter could not be set up"));
    }
    const std::size_t frames = sound.Frames();
    const std::size_t step = static_cast<std::size_t>(sound.rate) * kSecondsPerCall;
    const auto channels = static_cast<std::size_t>(sound.channels);
    for (std::size_t frame = 0; frame < frames; frame += step) {
        const std::size_t count = std::min(step, frames - frame);
        if (ebur128_add_frames_short(state.get(), sound.samples.data() + frame * channels, count) !=
            EBUR128_SUCCESS) {
            return std::unexpected(std::string("The loudness could not be measured"));
        }
    }
    Loudness loudness;
    double integrated = 0;
    if (ebur128_loudness_global(state.get(), &integrated) != EBUR128_SUCCESS) {
        return std::unexpected(std::string("The loudness could not be measured"));
    }
    if (std::isfinite(integrated)) {
        loudness.integrated = integrated;
    }
    double peak = 0;
    for (unsigned channel = 0; channel < static_cast<unsigned>(sound.channels); ++channel) {
        double channelPeak = 0;
        if (ebur128_true_peak(state.get(), channel, &channelPeak) != EBUR128_SUCCESS) {
            return std::unexpected(std::string("The true peak could not be measured"));
        }
        peak = std::max(peak, channelPeak);
    }
    if (peak > 0) {
        loudness.truePeak = 20 * std::log10(peak);
    }
    return loudness;
}

std::optional<double> MedianLoudness(std::vector<double> loudnesses) {
    if (loudnesses.empty()) {
        return std::nullopt;
    }
    std::sort(loudnesses.begin(), loudnesses.end());
    const std::size_t middle = loudnesses.size() / 2;
    return loudnesses.size() % 2 == 1 ? loudnesses[middle]
                                      : (loudnesses[middle - 1] + loudnesses[middle]) / 2;
}

}  // namespace stadivox::audio
