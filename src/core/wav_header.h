#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/file_system.h"

namespace stadivox {

inline constexpr std::uint32_t kWavHeaderSize = 44;
using WavHeader = std::array<char, kWavHeaderSize>;

// The 44-byte header of a RIFF/WAVE PCM file, with both size fields 0 until PatchSizes.
// Block align and byte rate follow the channel count.
WavHeader MakeWavHeader(std::uint16_t channels, std::uint32_t sampleRate,
                        std::uint16_t bitsPerSample);

// The two size fields of a complete file of `fileSize` bytes: RIFF size at offset 4, data size
// at offset 40. Empty when the file is too large for the header's 32-bit fields.
struct WavSizes {
    std::uint32_t riffSize;
    std::uint32_t dataSize;
};
std::optional<WavSizes> SizesForFile(std::uint64_t fileSize);

std::array<char, 4> LittleEndian32(std::uint32_t value);

// Writes the sizes into the header at the start of a file that was written with placeholders.
void PatchSizes(File& file, const WavSizes& sizes);

// The progress of a decoding in percent, truncated: position ÷ length × 100. An unknown or
// empty length gives 0; a length smaller than the position gives more than 100.
int ProgressPercent(std::int64_t position, std::int64_t length);

}  // namespace stadivox
