#include "audio/chant_shaping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <exception>
#include <system_error>

#include "audio/free_cores.h"

namespace stadivox::audio {
namespace {

std::string Seconds(double seconds) {
    const double tenths = std::round(seconds * 10) / 10;
    std::string text = std::to_string(tenths);
    return text.substr(0, text.find('.') + 2) + " s";
}

// Rounded half away from zero, as std::round, without a call per sample: the conversion to int
// truncates, and the value is clamped first, so it always fits.
std::int16_t Scaled(std::int16_t sample, double factor) {
    const double value = sample * factor;
    const double away = value + (value < 0 ? -0.5 : 0.5);
    return static_cast<std::int16_t>(
        static_cast<int>(std::clamp(away, double{std::numeric_limits<std::int16_t>::min()},
                                    double{std::numeric_limits<std::int16_t>::max()})));
}

// Every sample scaled, in parts on the free cores: a long chant holds millions. A 16-bit sample
// has only 65536 values, so each is scaled once into a table and the samples are looked up: the
// same numbers as scaling each, at a fraction of the cost.
void ScaleAll(std::vector<std::int16_t>& samples, double factor) {
    std::vector<std::int16_t> table(1 << 16);
    for (int value = std::numeric_limits<std::int16_t>::min();
         value <= std::numeric_limits<std::int16_t>::max(); ++value) {
        table[static_cast<std::size_t>(value + 32768)] =
            Scaled(static_cast<std::int16_t>(value), factor);
    }
    constexpr std::size_t kPart = 1 << 18;
    const std::size_t parts = (samples.size() + kPart - 1) / kPart;
    RunOnFreeCores(parts, [&](std::size_t part) {
        const std::size_t end = std::min(samples.size(), (part + 1) * kPart);
        for (std::size_t i = part * kPart; i < end; ++i) {
            samples[i] = table[static_cast<std::size_t>(samples[i] + 32768)];
        }
    });
}

// Linear fades: the first frame of a fade in and the last of a fade out are silent.
void FadeIn(std::int16_t* samples, std::size_t frames, std::size_t channels) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double factor = static_cast<double>(frame) / static_cast<double>(frames);
        for (std::size_t c = 0; c < channels; ++c) {
            samples[frame * channels + c] = Scaled(samples[frame * channels + c], factor);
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

ShapingAsDecoded::ShapingAsDecoded(const ChantShape& shape, int rate, int channels,
                                   std::size_t expectedFrames)
    : shape_(shape),
      channels_(static_cast<std::size_t>(std::max(channels, 0))),
      meter_(rate, channels, expectedFrames) {
    if (rate > 0 && TimesAreValid(shape)) {
        first_ = FrameAt(shape.start.value_or(0), rate);
        fadeIn_ = FrameAt(shape.fadeIn, rate);
        fadeOut_ = FrameAt(shape.fadeOut, rate);
        if (shape.end) {
            needed_ = FrameAt(*shape.end, rate);
        }
    }
}

void ShapingAsDecoded::Decoded(PcmSound& sound) {
    if (!TimesAreValid(shape_) || channels_ == 0) {
        return;
    }
    const std::size_t decoded = std::min(sound.Frames(), needed_.value_or(sound.Frames()));
    if (!fadedIn_ && decoded >= first_ + fadeIn_) {
        FadeIn(sound.samples.data() + first_ * channels_, fadeIn_, channels_);
        fadedIn_ = true;
    }
    // Frames the fade out may still reach are not final yet.
    if (!fadedIn_ || decoded <= first_ + fadeOut_) {
        return;
    }
    const PcmView known{sound.samples.data() + first_ * channels_, decoded - fadeOut_ - first_,
                        sound.channels, sound.rate};
    {
        const std::lock_guard lock(mutex_);
        known_ = known;
    }
    changed_.notify_all();
    if (!measurer_.joinable() && meter_.HasKnownPart(known.frames)) {
        try {
            measurer_ = std::jthread([this](std::stop_token stop) { Measure(stop); });
        } catch (const std::system_error&) {
            // No thread to be had: everything is measured at the end.
        }
    }
}

void ShapingAsDecoded::SamplesMove() {
    std::unique_lock lock(mutex_);
    known_ = PcmView{};
    changed_.wait(lock, [&] { return !measuring_; });
}

void ShapingAsDecoded::Measure(std::stop_token stop) {
    for (;;) {
        PcmView view;
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait(lock, stop, [&] {
                    return known_.samples != nullptr && meter_.HasKnownPart(known_.frames);
                })) {
                return;
            }
            view = known_;
            measuring_ = true;
        }
        bool measured = true;
        try {
            meter_.MeasureNextKnown(view);
        } catch (const std::exception&) {
            // The part is measured again at the end, where a failure is told.
            measured = false;
        }
        {
            const std::lock_guard lock(mutex_);
            measuring_ = false;
        }
        changed_.notify_all();
        if (!measured) {
            return;
        }
    }
}

void ShapingAsDecoded::StopMeasuring() {
    if (measurer_.joinable()) {
        measurer_.request_stop();
        measurer_.join();
    }
}

ShapingAsDecoded::~ShapingAsDecoded() {
    StopMeasuring();
}

std::expected<ShapeReport, std::string> ShapingAsDecoded::Finish(PcmSound& sound) {
    StopMeasuring();
    const auto rate = static_cast<double>(sound.rate);
    const std::size_t channels = channels_;
    const std::size_t frames = sound.Frames();
    const double length = static_cast<double>(frames) / rate;
    if (!TimesAreValid(shape_)) {
        return std::unexpected(std::string("Times must be zero or more seconds"));
    }
    const double end = shape_.end.value_or(length);
    if (shape_.start.value_or(0) >= length || end > length + 0.5 / rate) {
        return std::unexpected("The sound lasts " + Seconds(length) + ": it cannot be cut there");
    }
    const std::size_t first = first_;
    const std::size_t last = std::min(FrameAt(end, sound.rate), frames);
    if (last <= first) {
        return std::unexpected(std::string("The end must come after the start"));
    }
    const std::size_t kept = last - first;
    if (fadeIn_ > kept || fadeOut_ > kept) {
        return std::unexpected("A fade cannot be longer than the chant (" +
                               Seconds(static_cast<double>(kept) / rate) + ")");
    }
    std::int16_t* const part = sound.samples.data() + first * channels;
    if (!fadedIn_) {
        FadeIn(part, fadeIn_, channels);
        fadedIn_ = true;
    }
    FadeOut(part + (kept - fadeOut_) * channels, fadeOut_, channels);

    ShapeReport report;
    const auto before = meter_.Finish(PcmView{part, kept, sound.channels, sound.rate});
    if (!before) {
        return std::unexpected(before.error());
    }
    report.before = *before;
    report.after = *before;
    double factor = 1;
    if (shape_.loudness) {
        if (!before->integrated || !before->truePeak) {
            return std::unexpected(std::string("The chant is silent: there is nothing to level"));
        }
        report.gain = *shape_.loudness - *before->integrated;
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
        std::copy(part, part + kept * channels, sound.samples.begin());
    }
    sound.samples.resize(kept * channels);
    if (factor != 1) {
        ScaleAll(sound.samples, factor);
    }
    return report;
}

std::expected<ShapeReport, std::string> ShapeChant(PcmSound& sound, const ChantShape& shape) {
    // The fades are the only change made before the shaping can still be refused: what they
    // change is kept, and put back on refusal.
    const std::size_t channels = static_cast<std::size_t>(std::max(sound.channels, 0));
    std::vector<std::int16_t> fadeIn;
    std::vector<std::int16_t> fadeOut;
    std::size_t first = 0;
    std::size_t last = 0;
    if (sound.rate > 0 && TimesAreValid(shape)) {
        first = std::min(FrameAt(shape.start.value_or(0), sound.rate), sound.Frames());
        last =
            std::min(shape.end ? FrameAt(*shape.end, sound.rate) : sound.Frames(), sound.Frames());
        const auto at = [&](std::size_t frame) {
            return sound.samples.begin() + static_cast<std::ptrdiff_t>(frame * channels);
        };
        if (first < last) {
            fadeIn.assign(at(first), at(std::min(last, first + FrameAt(shape.fadeIn, sound.rate))));
            fadeOut.assign(at(last - std::min(last - first, FrameAt(shape.fadeOut, sound.rate))),
                           at(last));
        }
    }
    ShapingAsDecoded shaping(shape, sound.rate, sound.channels, sound.Frames());
    auto report = shaping.Finish(sound);
    if (!report) {
        std::copy(fadeIn.begin(), fadeIn.end(),
                  sound.samples.begin() + static_cast<std::ptrdiff_t>(first * channels));
        std::copy(
            fadeOut.begin(), fadeOut.end(),
            sound.samples.begin() + static_cast<std::ptrdiff_t>(last * channels - fadeOut.size()));
    }
    return report;
}

}  // namespace stadivox::audio
