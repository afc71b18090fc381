#include "audio/chant_shaping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/free_cores.h"

namespace stadivox::audio {
namespace {

// Rounded half away from zero, as std::round, without a call per sample: the conversion to int
// truncates, and the value is clamped first, so it always fits.
std::int16_t Scaled(std::int16_t sample, double factor) {
    const double value = sample * factor;
    const double away = value + (value < 0 ? -0.5 : 0.5);
    return static_cast<std::int16_t>(
        static_cast<int>(std::clamp(away, double{std::numeric_limits<std::int16_t>::min()},
                                    double{std::numeric_limits<std::int16_t>::max()})));
}

// Every sample scaled, in parts on the free cores: a long chant holds millions.
void ScaleAll(std::vector<std::int16_t>& samples, double factor) {
    const SampleScaler scaler(factor);
    constexpr std::size_t kPart = 1 << 18;
    const std::size_t parts = (samples.size() + kPart - 1) / kPart;
    RunOnFreeCores(parts, [&](std::size_t part) {
        const std::size_t from = part * kPart;
        scaler.Scale(samples.data() + from, std::min(samples.size(), from + kPart) - from);
    });
}

std::size_t FrameAt(double seconds, int rate) {
    return static_cast<std::size_t>(std::llround(seconds * rate));
}

bool TimesAreValid(const ChantShape& shape) {
    const double start = shape.start.value_or(0);
    const double end = shape.end.value_or(0);
    return start >= 0 && end >= 0 && shape.fadeIn >= 0 && shape.fadeOut >= 0 &&
           std::isfinite(start) && std::isfinite(end) && std::isfinite(shape.fadeIn) &&
           std::isfinite(shape.fadeOut);
}

}  // namespace

std::string Tenths(double seconds) {
    const double tenths = std::round(seconds * 10) / 10;
    std::string text = std::to_string(tenths);
    return text.substr(0, text.find('.') + 2);
}

std::string CutRefusalText(const CutRefusal& refusal) {
    switch (refusal.why) {
        case CutRefusal::Why::NegativeTime:
            return "Times must be zero or more seconds";
        case CutRefusal::Why::PastTheEnd:
            return "The sound lasts " + Tenths(refusal.seconds) + " s: it cannot be cut there";
        case CutRefusal::Why::EndBeforeStart:
            return "The end must come after the start";
        case CutRefusal::Why::FadeTooLong:
            return "A fade cannot be longer than the chant (" + Tenths(refusal.seconds) + " s)";
    }
    return {};
}

std::expected<ShapeFrames, std::string> FramesOfShape(const ChantShape& shape, int rate) {
    if (!TimesAreValid(shape)) {
        return std::unexpected(CutRefusalText({CutRefusal::Why::NegativeTime}));
    }
    if (rate <= 0) {
        return std::unexpected(std::string("The sound has no rate"));
    }
    ShapeFrames at;
    at.first = FrameAt(shape.start.value_or(0), rate);
    at.fadeIn = FrameAt(shape.fadeIn, rate);
    at.fadeOut = FrameAt(shape.fadeOut, rate);
    if (shape.end) {
        at.end = FrameAt(*shape.end, rate);
    }
    return at;
}

std::expected<KeptFrames, CutRefusal> KeptFramesOf(const ChantShape& shape, const ShapeFrames& at,
                                                   int rate, std::size_t frames) {
    const double length = static_cast<double>(frames) / rate;
    const double end = shape.end.value_or(length);
    if (shape.start.value_or(0) >= length || end > length + 0.5 / rate) {
        return std::unexpected(CutRefusal{CutRefusal::Why::PastTheEnd, length});
    }
    const KeptFrames kept{at.first, std::min(at.end.value_or(frames), frames)};
    if (kept.last <= kept.first) {
        return std::unexpected(CutRefusal{CutRefusal::Why::EndBeforeStart});
    }
    const std::size_t count = kept.last - kept.first;
    if (at.fadeIn > count || at.fadeOut > count) {
        return std::unexpected(
            CutRefusal{CutRefusal::Why::FadeTooLong, static_cast<double>(count) / rate});
    }
    return kept;
}

std::optional<CutRefusal> RefusedCut(const ChantShape& shape, int rate, std::size_t frames) {
    if (!TimesAreValid(shape)) {
        return CutRefusal{CutRefusal::Why::NegativeTime};
    }
    const auto at = FramesOfShape(shape, rate);
    if (!at) {
        return std::nullopt;  // no rate: nothing a cut could say
    }
    const auto kept = KeptFramesOf(shape, *at, rate, frames);
    return kept ? std::nullopt : std::optional(kept.error());
}

void FadeIn(std::int16_t* samples, std::size_t from, std::size_t frames, std::size_t fadeFrames,
            std::size_t channels) {
    for (std::size_t frame = from; frame < std::min(from + frames, fadeFrames); ++frame) {
        const double factor = static_cast<double>(frame) / static_cast<double>(fadeFrames);
        std::int16_t* at = samples + (frame - from) * channels;
        for (std::size_t c = 0; c < channels; ++c) {
            at[c] = Scaled(at[c], factor);
        }
    }
}

void FadeOut(std::int16_t* samples, std::size_t frames, std::size_t channels) {
    for (std::size_t k = 0; k < frames; ++k) {
        const double factor = static_cast<double>(frames - 1 - k) / static_cast<double>(frames);
        for (std::size_t c = 0; c < channels; ++c) {
            samples[k * channels + c] = Scaled(samples[k * channels + c], factor);
        }
    }
}

std::expected<ShapeReport, std::string> GainFor(const ChantShape& shape, const Loudness& before) {
    ShapeReport report;
    report.before = before;
    report.after = before;
    if (!shape.loudness) {
        return report;
    }
    if (!before.integrated || !before.truePeak) {
        return std::unexpected(std::string("The chant is silent: there is nothing to level"));
    }
    report.gain = *shape.loudness - *before.integrated;
    if (*before.truePeak + report.gain > kTruePeakCeiling) {
        report.gain = kTruePeakCeiling - *before.truePeak;
        report.heldByPeak = true;
    }
    // One gain moves both measures by itself: the sound need not be measured again.
    report.after.integrated = *before.integrated + report.gain;
    report.after.truePeak = *before.truePeak + report.gain;
    return report;
}

double GainFactor(const ShapeReport& report) {
    return report.gain == 0 ? 1.0 : std::pow(10.0, report.gain / 20);
}

SampleScaler::SampleScaler(double factor) : table_(1 << 16) {
    for (int value = std::numeric_limits<std::int16_t>::min();
         value <= std::numeric_limits<std::int16_t>::max(); ++value) {
        table_[static_cast<std::size_t>(value + 32768)] =
            Scaled(static_cast<std::int16_t>(value), factor);
    }
}

void SampleScaler::Scale(std::int16_t* samples, std::size_t count) const {
    // The samples and the table (the scaler's own) never overlap. Told so, the compiler need not
    // keep each lookup behind the store before it: the pass takes about two thirds of the time.
    std::int16_t* __restrict out = samples;
    const std::int16_t* __restrict table = table_.data() + 32768;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = table[out[i]];
    }
}

std::expected<ShapeReport, std::string> ShapeChant(PcmSound& sound, const ChantShape& shape) {
    const auto at = FramesOfShape(shape, sound.rate);
    if (!at) {
        return std::unexpected(at.error());
    }
    const auto kept = KeptFramesOf(shape, *at, sound.rate, sound.Frames());
    if (!kept) {
        return std::unexpected(CutRefusalText(kept.error()));
    }
    const auto channels = static_cast<std::size_t>(std::max(sound.channels, 0));
    const std::size_t count = kept->last - kept->first;
    std::int16_t* const part = sound.samples.data() + kept->first * channels;
    std::int16_t* const fadeOut = part + (count - at->fadeOut) * channels;
    // The fades are made before the measuring, which may still refuse: what they change is
    // kept, and put back then.
    const std::vector<std::int16_t> beforeFadeIn(part, part + at->fadeIn * channels);
    const std::vector<std::int16_t> beforeFadeOut(fadeOut, fadeOut + at->fadeOut * channels);
    FadeIn(part, 0, at->fadeIn, at->fadeIn, channels);
    FadeOut(fadeOut, at->fadeOut, channels);

    const auto before = MeasureLoudness(PcmView{part, count, sound.channels, sound.rate});
    auto report = before ? GainFor(shape, *before) : std::unexpected(before.error());
    if (!report) {
        std::copy(beforeFadeIn.begin(), beforeFadeIn.end(), part);
        std::copy(beforeFadeOut.begin(), beforeFadeOut.end(), fadeOut);
        return report;
    }
    if (kept->first > 0) {
        std::copy(part, part + count * channels, sound.samples.begin());
    }
    sound.samples.resize(count * channels);
    if (const double factor = GainFactor(*report); factor != 1) {
        ScaleAll(sound.samples, factor);
    }
    return report;
}

}  // namespace stadivox::audio
