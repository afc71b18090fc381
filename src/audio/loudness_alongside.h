#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/loudness.h"

namespace stadivox::audio {

// Measures a sound that passes by once (decoded into a file, not held): the frames are handed in
// as they become final, and each whole part is measured on a thread of its own beside whoever
// hands them in, so that a long sound costs little more than its decoding and only a few parts'
// frames are held at any time. Gives what MeasureLoudness gives for the whole sound.
class LoudnessAlongside {
public:
    // Whether whole parts are measured on a thread of the meter's own, beside whoever hands the
    // frames in, or by that caller as they fill (for a short sound, not worth a thread).
    enum class Measuring { Beside, AsTheyFill };

    LoudnessAlongside(int rate, int channels, Measuring measuring = Measuring::Beside);
    LoudnessAlongside(const LoudnessAlongside&) = delete;
    LoudnessAlongside& operator=(const LoudnessAlongside&) = delete;
    ~LoudnessAlongside();

    // The sound's next frames. A part is measured here when the measuring thread lags behind.
    void Add(const std::int16_t* samples, std::size_t frames);
    // Room for the sound's next frames at the end of the part being filled (a frame at least),
    // where a decoder may put them straight, saving a copy; Added takes them as added.
    std::span<std::int16_t> Room();
    void Added(std::size_t frames);
    // Every frame was added: the measures of the whole sound.
    std::expected<Loudness, std::string> Finish();

private:
    // A part's frames, with those before it that its measuring reads, in a buffer of the
    // size every part needs (never cleared first: it is written before it is read).
    struct Part {
        std::size_t index = 0;
        std::size_t start = 0;  // the sound's frame of samples[0]
        std::unique_ptr<std::int16_t[]> samples;
        std::size_t used = 0;  // samples
    };
    void StartFilling(std::size_t index, std::size_t start);
    void Hand(Part part);
    void Measure(Part& part);
    void Work();
    void StopWorking();

    LoudnessInParts meter_;
    int rate_ = 0;
    int channels_ = 0;
    std::size_t frames_ = 0;
    Part filling_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Part> waiting_;
    std::size_t partSamples_ = 0;                         // a part's buffer
    std::vector<std::unique_ptr<std::int16_t[]>> spare_;  // buffers measured parts leave
    bool failed_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

// The measures of a sound file, decoded once and measured as it passes on this thread, so that
// a long one is never held whole: what MeasureLoudness gives for the whole sound.
std::expected<Loudness, std::string> MeasureSoundFile(const std::string& utf8Path);

}  // namespace stadivox::audio
