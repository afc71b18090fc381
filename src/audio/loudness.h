#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/pcm_sound.h"

namespace stadivox::audio {

// EBU R128 measures of a sound: its integrated loudness in LUFS and its true peak in dBTP (the
// peak between the samples too); both empty for silence, which has neither.
struct Loudness {
    std::optional<double> integrated;
    std::optional<double> truePeak;
};

// Interleaved 16-bit samples that someone else holds.
struct PcmView {
    const std::int16_t* samples = nullptr;
    std::size_t frames = 0;
    int channels = 0;
    int rate = 0;
};

// The measures of BS.1770 (K-weighted 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU
// below, a true peak from 4x oversampling) taken in parts on the cores that are free. Each part
// starts its filters on the 50 ms before it, so the parts together give what one pass over
// the whole sound gives, as libebur128's one state does, to well below a hundredth of a dB.
std::expected<Loudness, std::string> MeasureLoudness(const PcmView& sound);
std::expected<Loudness, std::string> MeasureLoudness(const PcmSound& sound);

// The measures taken in parts of a fixed length, each part on whichever thread measures it, so
// that a sound gives the same measures whether it is held whole or passes by once (decoded into
// a file and not kept).
class LoudnessInParts {
public:
    LoudnessInParts(int rate, int channels);
    LoudnessInParts(const LoudnessInParts&) = delete;
    LoudnessInParts& operator=(const LoudnessInParts&) = delete;
    ~LoudnessInParts();

    // Part i holds the sound's frames from i * PartFrames() on; measuring it reads the
    // FramesBeforePart() frames before it too (none before the sound's start).
    std::size_t PartFrames() const { return partFrames_; }
    std::size_t FramesBeforePart() const;
    // Measures part `index` from `window`, the sound's frames from `windowStart` on, which reach
    // from FramesBeforePart() before the part (or the sound's start) to the part's end (or the
    // sound's). Parts may be measured side by side, in any order. Throws what it cannot measure.
    void MeasurePart(std::size_t index, const PcmView& window, std::size_t windowStart);
    // Measures every part of `sound`, held whole, on the free cores and tells its measures.
    std::expected<Loudness, std::string> Finish(const PcmView& sound);
    // The measures of a sound of `frames` frames whose parts were all measured.
    std::expected<Loudness, std::string> Combine(std::size_t frames);

private:
    bool Fits(const PcmView& sound) const;

    struct Parts;
    int rate_ = 0;
    int channels_ = 0;
    std::size_t blockFrames_ = 1;
    std::size_t partFrames_ = 1;
    std::unique_ptr<Parts> parts_;
};

// libebur128 measuring the whole sound on one state, in one pass: the reference the parts are
// held to.
std::expected<Loudness, std::string> MeasureLoudnessOnOneState(const PcmSound& sound);

// The median of some measured loudnesses; empty when there are none.
std::optional<double> MedianLoudness(std::vector<double> loudnesses);

}  // namespace stadivox::audio
