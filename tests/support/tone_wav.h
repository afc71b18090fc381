#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "core/wav_header.h"

namespace stadivox::test {

// A WAV file the game plays (16-bit PCM, stereo, 44.1 kHz) of a 997 Hz sine at `amplitude` (of
// full scale): its loudness in LUFS is about its peak in dBFS, so tones of different amplitudes
// are chants of known, different loudness.
inline std::string ToneWav(double seconds, double amplitude) {
    constexpr int kRate = 44100;
    const WavHeader header = MakeWavHeader(2, kRate, 16);
    std::string wav(header.data(), header.size());
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double value =
            amplitude * std::sin(2 * std::numbers::pi * 997 * static_cast<double>(i) / kRate);
        const auto sample =
            static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32767)));
        for (int channel = 0; channel < 2; ++channel) {
            wav += static_cast<char>(sample & 0xFF);
            wav += static_cast<char>(sample >> 8);
        }
    }
    const WavSizes sizes = *SizesForFile(wav.size());
    wav.replace(4, 4, LittleEndian32(sizes.riffSize).data(), 4);
    wav.replace(40, 4, LittleEndian32(sizes.dataSize).data(), 4);
    return wav;
}

}  // namespace stadivox::test
