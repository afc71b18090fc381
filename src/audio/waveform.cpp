/*
 * Shrinks interleaved 16-bit samples to low and high pairs and spreads those pairs over the pixel
 * columns of a view. Add takes the sound in blocks and fills one run at a time; once 2 * kMostRuns
 * runs are full, HalveRuns merges them in pairs and doubles their length. WaveformColumns then
 * works from the runs alone.
 */
#include "audio/waveform.h"

#include <algorithm>
#include <limits>

namespace stadivox::audio {
namespace {

// Low starts at the maximum and high at the minimum, so joining this with a real column gives that
// column unchanged.
constexpr WaveformColumn kNothingYet{std::numeric_limits<std::int16_t>::max(),
                                     std::numeric_limits<std::int16_t>::min()};

WaveformColumn Joined(WaveformColumn a, WaveformColumn b) {
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

}  // namespace

SoundOutline::SoundOutline(int rate, int channels)
    : rate_(rate), channels_(static_cast<std::size_t>(std::max(channels, 0))) {}

SoundOutline SoundOutline::Of(const PcmSound& sound) {
    SoundOutline outline(sound.rate, sound.channels);
    outline.Add(sound.samples.data(), sound.Frames());
    return outline;
}

void SoundOutline::Add(const std::int16_t* samples, std::size_t frames) {
    if (channels_ == 0) {
        return;
    }
    while (frames > 0) {
        if (inLastRun_ == 0) {
            runs_.push_back(kNothingYet);
        }
        // The frames that fill the last run, or as many as there are.
        const std::size_t taken = std::min(frames, runFrames_ - inLastRun_);
        WaveformColumn run = runs_.back();
        for (std::size_t i = 0; i < taken * channels_; ++i) {
            run.low = std::min(run.low, samples[i]);
            run.high = std::max(run.high, samples[i]);
        }
        runs_.back() = run;
        samples += taken * channels_;
        frames -= taken;
        frames_ += taken;
        inLastRun_ += taken;
        // Halving waits for a full run, so that no merged pair holds a half-filled one. At 2 *
        // 262144 = 524288 runs of 1 frame it leaves 262144 runs of 2.
        if (inLastRun_ == runFrames_) {
            inLastRun_ = 0;
            if (runs_.size() == 2 * kMostRuns) {
                HalveRuns();
            }
        }
    }
}

void SoundOutline::HalveRuns() {
    for (std::size_t i = 0; i < runs_.size() / 2; ++i) {
        runs_[i] = Joined(runs_[2 * i], runs_[2 * i + 1]);
    }
    runs_.resize(runs_.size() / 2);
    runFrames_ *= 2;
}

std::expected<SoundOutline, std::string> ReadSoundOutline(const std::string& utf8Path) {
    SoundOutline outline;
    // The first callback sets the channel count Add needs: with the default of 0 channels, Add
    // drops what it is given.
    const auto decoded = DecodeInBlocks(
        utf8Path,
        [&](int rate, int channels, std::size_t) { outline = SoundOutline(rate, channels); },
        [&](const std::int16_t* samples, std::size_t frames) { outline.Add(samples, frames); });
    if (!decoded) {
        return std::unexpected(decoded.error());
    }
    return outline;
}

std::vector<WaveformColumn> WaveformColumns(const SoundOutline& sound, std::size_t width) {
    const std::size_t frames = sound.Frames();
    if (frames == 0 || width == 0) {
        return {};
    }
    const std::size_t runFrames = sound.RunFrames();
    const std::vector<WaveformColumn>& runs = sound.runs();
    std::vector<WaveformColumn> columns(width);
    for (std::size_t x = 0; x < width; ++x) {
        // A sound shorter than the view gives each of its frames several columns.
        const std::size_t first = std::min(x * frames / width, frames - 1);
        // At 3 frames over 6 columns, column 0 computes an end of 3 / 6 = 0, which the clamp
        // raises to 1, so no column is left without a frame.
        const std::size_t last = std::clamp((x + 1) * frames / width, first + 1, frames);
        WaveformColumn column = kNothingYet;
        // The end is exclusive, hence last - 1. With runs of 4 frames, first 6 and last 10 take
        // runs 1 and 2, both whole.
        for (std::size_t run = first / runFrames; run <= (last - 1) / runFrames; ++run) {
            column = Joined(column, runs[run]);
        }
        columns[x] = column;
    }
    return columns;
}

double SoundLength(const SoundOutline& sound) {
    return sound.rate() > 0 ? static_cast<double>(sound.Frames()) / sound.rate() : 0;
}

}  // namespace stadivox::audio
