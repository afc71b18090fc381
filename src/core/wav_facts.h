#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/file_system.h"

namespace stadivox {

// What a RIFF/WAVE file's header says about its sound.
struct WavFacts {
    std::uint16_t formatTag = 0;  // 1 for PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataBytes = 0;

    // Whether the game plays it: plain PCM, 8 or 16 bits, one or two channels.
    bool GameCanPlay() const;
    double Seconds() const;
};

// Reads the "fmt " and "data" chunks from the start of a file (`head`, at least the header)
// of `fileSize` bytes; a data chunk that claims more than the file holds counts what is there.
// Empty when the bytes are no RIFF/WAVE file with both chunks.
std::optional<WavFacts> ParseWavFacts(std::string_view head, std::uint64_t fileSize);

// Reads enough of the file to parse its header; empty when it cannot be read or is no WAV file.
std::optional<WavFacts> ReadWavFacts(const fs::path& file);

}  // namespace stadivox
