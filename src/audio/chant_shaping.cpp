#include "audio/chant_shaping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/free_cores.h"

namespace stadivox::audio {
namespace {

std::string Seconds(double seconds) {
    const double tenths = std::round(seconds * 10) / 10;
    std::string text = std::to_string(tenths);
    return text.substr(0, text.find('.') + 2) + " s";
}

// Rounded half away from zero, as std::round, without a call per sample.
std::int16_t Scaled(std::int16_t sample, double factor) {
    const double value = sample * factor;
    const double rounded = std::trunc(value + (value < 0 ? -0.5 : 0.5));
    return static_cast<std::int16_t>(std::clamp(rounded,
                                                double{std::numeric_limits<std::int16_t>::min()},
                                                double{std::numeric_limits<std::int16_t>::max()}));
}

// Every sample scaled, in parts on the free cores: a long chant holds millions.
void ScaleAll(std::vector<std::int16_t>& samples, double factor) {
    constexpr std::size_t kPart = 1 << 18;
    const std::size_t parts = (samples.size() + kPart - 1) / kPart;
    RunOnFreeCores(parts, [&](std::size_t part) {
        const std::size_t end = std::min(samples.size(), (part + 1) * kPart);
        for (std::size_t i = part * kPart; i < end; ++i) {
            samples[i] = Scaled(samples[i], factor);
        }
    });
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

    // Fades are made in place on the kept part; what they change is kept until the shaping can
    // no longer be refused.
    const auto at = [&](std::size_t frame) {
        return sound.samples.begin() + static_cast<std::ptrdiff_t>((first + frame) * channels);
    };
    const std::vector<std::int16_t> beforeFadeIn(at(0), at(fadeIn));
    const std::vector<std::int16_t> beforeFadeOut(at(kept - fadeOut), at(kept));
    const auto undoFades = [&] {
        std::copy(beforeFadeOut.begin(), beforeFadeOut.end(), at(kept - fadeOut));
        std::copy(beforeFadeIn.begin(), beforeFadeIn.end(), at(0));
    };
    // Linear fades: the first frame of a fade in and the last of a fade out are silent.
    for (std::size_t frame = 0; frame < fadeIn; ++frame) {
        const double factor = static_cast<double>(frame) / static_cast<double>(fadeIn);
        for (std::size_t c = 0; c < channels; ++c) {
            auto& sample = *(at(frame) + static_cast<std::ptrdiff_t>(c));
            sample = Scaled(sample, factor);
        }
    }
    for (std::size_t k = 0; k < fadeOut; ++k) {
        const std::size_t frame = kept - fadeOut + k;
        const double factor = static_cast<double>(fadeOut - 1 - k) / static_cast<double>(fadeOut);
        for (std::size_t c = 0; c < channels; ++c) {
            auto& sample = *(at(frame) + static_cast<std::ptrdiff_t>(c));
            sample = Scaled(sample, factor);
        }
    }

    ShapeReport report;
    const auto before = MeasureLoudness(
        PcmView{sound.samples.data() + first * channels, kept, sound.channels, sound.rate});
    if (!before) {
        undoFades();
        return std::unexpected(before.error());
    }
    report.before = *before;
    report.after = *before;
    double factor = 1;
    if (shape.loudness) {
        if (!before->integrated || !before->truePeak) {
            undoFades();
            return std::unexpected(std::string("The chant is silent: there is nothing to level"));
        }
        report.gain = *shape.loudness - *before->integrated;
        if (*before->truePeak + report.gain > kTruePeakCeiling) {
            report.gain = kTruePeakCeiling - *before->truePeak;
            report.heldByPeak = true;
        }
        factor = std::pow(10.0, report.gain / 20);
        // One gain moves both measures by itself: the sound need not be measured again.
        report.after.integrated = *before->integrated + report.gain;
        report.after.truePeak = *before->truePeak + report.gain;
    }
    if (first > 0) {
        std::copy(at(0), at(kept), sound.samples.begin());
    }
    sound.samples.resize(kept * channels);
    if (factor != 1) {
        ScaleAll(sound.samples, factor);
    }
    return report;
}

}  // namespace stadivox::audio
