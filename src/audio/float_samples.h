#pragma once

#include <cmath>
#include <cstdint>

namespace stadivox::audio {

// Float samples (full scale at ±1.0) become 16-bit ones by the rule FFmpeg's converter follows,
// so that a float WAV gives what FFmpeg gives for it: scaled by 32768, rounded to the nearest
// step (halves to even), clipped to the 16-bit range. Scaling by a power of two is exact in
// double, so every float value comes out the same on every platform. NaN is silence.
inline std::int16_t SampleFromFloat(double value) {
    const double scaled = value * 32768.0;
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= 32767.0) {
        return 32767;
    }
    if (scaled <= -32768.0) {
        return -32768;
    }
    return static_cast<std::int16_t>(std::nearbyint(scaled));
}

// A float sample that rounds to two steps or more: sound, where a faulty conversion to 16 bits
// would make zeros and single steps.
inline bool IsAudibleFloat(double value) {
    return std::fabs(value) * 32768.0 >= 1.5;
}

// 16-bit samples of at most one step either way: what a silent source gives, and what a float
// source read without its scale turns into.
inline bool IsSilentSample(std::int16_t sample) {
    return sample >= -1 && sample <= 1;
}

}  // namespace stadivox::audio
