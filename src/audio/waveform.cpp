#include "audio/waveform.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "audio/decoder_factory.h"

namespace stadivox::audio {
namespace {

constexpr WaveformColumn kNothingYet{std::numeric_limits<std::int16_t>::max(),
                                     std::numeric_limits<std::int16_t>::min()};

WaveformColumn Joined(WaveformColumn a, WaveformColumn b) {
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

// A file is decoded this much at a time.
constexpr std::size_t kReadBytes = 1 << 20;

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
    auto opened = OpenDecoderOrSayWhy(utf8Path, DecodingThreads::FreeCores);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    const std::unique_ptr<Decoder> decoder = std::move(*opened);
    const DecodedFormat format = decoder->format();
    SoundOutline outline(format.rate, format.channels);
    const auto frameBytes = static_cast<std::size_t>(std::max(format.BytesPerFrame(), 1));
    std::vector<std::int16_t> block(kReadBytes / sizeof(std::int16_t));
    std::vector<char> narrow(format.unsigned8Bit ? kReadBytes / sizeof(std::int16_t) : 0);
    for (;;) {
        // 8-bit samples are widened on the way, as a whole sound read is.
        char* into = format.unsigned8Bit ? narrow.data() : reinterpret_cast<char*>(block.data());
        const std::size_t wanted =
            (format.unsigned8Bit ? narrow.size() : kReadBytes) / frameBytes * frameBytes;
        const std::int64_t got = decoder->Read(into, wanted);
        if (got == Decoder::kReadError) {
            return std::unexpected("The audio of " + utf8Path + " could not be decoded");
        }
        if (got <= 0) {
            break;
        }
        const auto bytes = static_cast<std::size_t>(got);
        if (format.unsigned8Bit) {
            for (std::size_t i = 0; i < bytes; ++i) {
                block[i] =
                    static_cast<std::int16_t>((static_cast<unsigned char>(narrow[i]) - 128) * 256);
            }
        }
        outline.Add(block.data(), bytes / frameBytes);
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
        const std::size_t last = std::clamp((x + 1) * frames / width, first + 1, frames);
        WaveformColumn column = kNothingYet;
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
