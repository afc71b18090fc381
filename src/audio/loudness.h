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
// starts its filters on the 100 ms before it, so the parts together give what one pass over
// the whole sound gives, as libebur128's one state does.
std::expected<Loudness, std::string> MeasureLoudness(const PcmView& sound);
std::expected<Loudness, std::string> MeasureLoudness(const PcmSound& sound);

// The same measure taken while the sound is still being decoded: each part this thread can
// measure as soon as its samples are final, the rest on the free cores at the end, so that
// measuring a long sound adds little to decoding it. Gives what MeasureLoudness gives.
class LoudnessInParts {
public:
    // `expectedFrames` sizes the parts; the sound may turn out longer or shorter.
    LoudnessInParts(int rate, int channels, std::size_t expectedFrames);
    LoudnessInParts(const LoudnessInParts&) = delete;
    LoudnessInParts& operator=(const LoudnessInParts&) = delete;
    ~LoudnessInParts();

    // Measures the next part when it lies wholly in `sound`, whose frames are final (they never
    // change again); false when there was none.
    bool MeasureNextKnown(const PcmView& sound);
    // Whether a part not measured yet lies wholly in the first `frames`.
    bool HasKnownPart(std::size_t frames) const;
    // Measures what is left of the whole sound and tells its measures.
    std::expected<Loudness, std::string> Finish(const PcmView& sound);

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
