#pragma once

#include <string>
#include <string_view>

#include "core/wav_header.h"

namespace stadivox::test {

// A WAV file the game plays (16-bit PCM, mono, 8000 Hz) whose sample bytes are `samples`, so
// that a test can tell copies apart by their text: the installer copies such a file unchanged.
inline std::string PlayableWav(std::string_view samples) {
    const WavHeader header = MakeWavHeader(1, 8000, 16);
    std::string wav(header.data(), header.size());
    wav += samples;
    const WavSizes sizes = *SizesForFile(wav.size());
    wav.replace(4, 4, LittleEndian32(sizes.riffSize).data(), 4);
    wav.replace(40, 4, LittleEndian32(sizes.dataSize).data(), 4);
    return wav;
}

}  // namespace stadivox::test
