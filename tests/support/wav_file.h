#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stadivox::test {

// The fields of a RIFF/WAVE file that the tests look at; the data chunk is found by walking
// the chunks, so headers longer than 44 bytes (as other programs write) read too.
struct WavFile {
    std::uint32_t riffSize = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSize = 0;
    std::size_t dataOffset = 0;
    std::string data;
};

// Fails the calling test (and returns an empty record) when the bytes are no WAV file.
WavFile ParseWav(std::string_view bytes);

}  // namespace stadivox::test
