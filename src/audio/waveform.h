#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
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

// A sound as its waveform is drawn, without its samples: its rate and length, and the quietest
// and loudest sample over every channel of each run of RunFrames() frames. A run is one frame
// while the sound is short, and doubles whenever the runs grow past kMostRuns, so that a
// recording of hours takes a few megabytes. A view's columns, each many runs wide for a long
// sound, look as the samples themselves would.
class SoundOutline {
public:
    static constexpr std::size_t kMostRuns = std::size_t{1} << 18;

    SoundOutline() = default;
    SoundOutline(int rate, int channels);
    static SoundOutline Of(const PcmSound& sound);

    // The sound's next `frames` interleaved frames.
    void Add(const std::int16_t* samples, std::size_t frames);

    int rate() const { return rate_; }
    std::size_t Frames() const { return frames_; }
    std::size_t RunFrames() const { return runFrames_; }
    // The runs in order, the last one as far as it is filled.
    const std::vector<WaveformColumn>& runs() const { return runs_; }

private:
    void HalveRuns();

    int rate_ = 0;
    std::size_t channels_ = 0;
    std::size_t frames_ = 0;
    std::size_t runFrames_ = 1;
    std::size_t inLastRun_ = 0;  // frames of the last run, while it is not full
    std::vector<WaveformColumn> runs_;
};

// A sound file's outline, decoded once (an MP3 on the free cores) and never held whole.
std::expected<SoundOutline, std::string> ReadSoundOutline(const std::string& utf8Path);

// The sound as `width` columns, for both shells to draw alike. Empty for an empty sound.
std::vector<WaveformColumn> WaveformColumns(const SoundOutline& sound, std::size_t width);

// How long the sound lasts, in seconds.
double SoundLength(const SoundOutline& sound);

}  // namespace stadivox::audio
