#include "audio/chant_shaping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stadivox::audio {
namespace {

std::string Seconds(double seconds) {
    const double tenths = std::round(seconds * 10) / 10;
    std::string text = std::to_string(tenths);
    return text.substr(0, text.find('.') + 2) + " s";
}

std::int16_t Scaled(std::int16_t sample, double factor) {
    const double value = std::round(sample * factor);
    return static_cast<std::int16_t>(std::clamp(value,
                                                double{std::numeric_limits<std::int16_t>::min()},
                                                double{std::numeric_limits<std::int16_t>::max()}));
}

}  // namespace

std::expected<ShapeReport, std::string> ShapeChant(PcmSound& sound, const ChantShape& shape) {
    const auto rate = static_cast<double>(sound.rate);
    const auto channels = static_cast<std::size_t>(sound.channels);
    const std::size_t frames = sound.Frames();
    const double length = static_cast<double>(frames) / rate;
    const auto frameAt = [&](double seconds) {
        return static_cast<std::size_t>(std::llround(seconds * rate));
    };
    const double start = shape.start.value_or(0);
    const double end = shape.end.value_or(length);
    if (start < 0 || end < 0 || shape.fadeIn < 0 || shape.fadeOut < 0 || !std::isfinite(start) ||
        !std::isfinite(end) || !std::isfinite(shape.fadeIn) || !std::isfinite(shape.fadeOut)) {
        return std::unexpected(std::string("Times must be zero or more seconds"));
    }
    if (start >= length || end > length + 0.5 / rate) {
        return std::unexpected("The sound lasts " + Seconds(length) + ": it cannot be cut there");
    }
    const std::size_t first = frameAt(start);
    const std::size_t last = std::min(frameAt(end), frames);
    if (last <= first) {
        return std::unexpected(std::string("The end must come after the start"));
    }
    const std::size_t kept = last - first;
    const std::size_t fadeIn = frameAt(shape.fadeIn);
    const std::size_t fadeOut = frameAt(shape.fadeOut);
    if (fadeIn > kept || fadeOut > kept) {
        return std::unexpected("A fade cannot be longer than the chant (" +
                               Seconds(static_cast<double>(kept) / rate) + ")");
    }

    PcmSound shaped{sound.rate, sound.channels,
                    std::vector<std::int16_t>(
                        sound.samples.begin() + static_cast<std::ptrdiff_t>(first * channels),
                        sound.samples.begin() + static_cast<std::ptrdiff_t>(last * channels))};
    // Linear fades: the first frame of a fade in and the last of a fade out are silent.
    for (std::size_t frame = 0; frame < fadeIn; ++frame) {
        const double factor = static_cast<double>(frame) / static_cast<double>(fadeIn);
        for (std::size_t c = 0; c < channels; ++c) {
            auto& sample = shaped.samples[frame * channels + c];
            sample = Scaled(sample, factor);
        }
    }
    for (std::size_t k = 0; k < fadeOut; ++k) {
        const std::size_t frame = kept - fadeOut + k;
        const double factor = static_cast<double>(fadeOut - 1 - k) / static_cast<double>(fadeOut);
        for (std::size_t c = 0; c < channels; ++c) {
            auto& sample = shaped.samples[frame * channels + c];
            sample = Scaled(sample, factor);
        }
    }

    ShapeReport report;
    auto before = MeasureLoudness(shaped);
    if (!before) {
        return std::unexpected(before.error());
    }
    report.before = *before;
    report.after = *before;
    if (shape.loudness) {
        if (!before->integrated || !before->truePeak) {
            return std::unexpected(std::string("The chant is silent: there is nothing to level"));
        }
        report.gain = *shape.loudness - *before->integrated;
        if (*before->truePeak + report.gain > kTruePeakCeiling) {
            report.gain = kTruePeakCeiling - *before->truePeak;
            report.heldByPeak = true;
        }
        const double factor = std::pow(10.0, report.gain / 20);
        for (auto& sample : shaped.samples) {
            sample = Scaled(sample, factor);
        }
        auto after = MeasureLoudness(shaped);
        if (!after) {
            return std::unexpected(after.error());
        }
        report.after = *after;
    }
    sound = std::move(shaped);
    return report;
}

}  // namespace stadivox::audio
