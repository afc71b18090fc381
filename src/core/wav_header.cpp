#include "core/wav_header.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace stadivox {
namespace {

void Put(WavHeader& header, std::size_t offset, const char* bytes, std::size_t size) {
    std::memcpy(header.data() + offset, bytes, size);
}

void Put16(WavHeader& header, std::size_t offset, std::uint16_t value) {
    header[offset] = static_cast<char>(value & 0xFF);
    header[offset + 1] = static_cast<char>(value >> 8);
}

void Put32(WavHeader& header, std::size_t offset, std::uint32_t value) {
    Put(header, offset, LittleEndian32(value).data(), 4);
}

}  // namespace

std::array<char, 4> LittleEndian32(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

WavHeader MakeWavHeader(std::uint16_t channels, std::uint32_t sampleRate,
                        std::uint16_t bitsPerSample) {
    const auto blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    WavHeader header{};
    Put(header, 0, "RIFF", 4);
    Put32(header, 4, 0);
    Put(header, 8, "WAVE", 4);
    Put(header, 12, "fmt ", 4);
    Put32(header, 16, 16);
    Put16(header, 20, 1);
    Put16(header, 22, channels);
    Put32(header, 24, sampleRate);
    Put32(header, 28, blockAlign * sampleRate);
    Put16(header, 32, blockAlign);
    Put16(header, 34, bitsPerSample);
    Put(header, 36, "data", 4);
    Put32(header, 40, 0);
    return header;
}

std::optional<WavSizes> SizesForFile(std::uint64_t fileSize) {
    if (fileSize < kWavHeaderSize || fileSize - 8 > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return WavSizes{static_cast<std::uint32_t>(fileSize - 8),
                    static_cast<std::uint32_t>(fileSize - kWavHeaderSize)};
}

int ProgressPercent(std::int64_t position, std::int64_t length) {
    if (length <= 0 || position < 0) {
        return 0;
    }
    const double percent =
        std::trunc(static_cast<double>(position) / static_cast<double>(length) * 100.0);
    if (percent >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(percent);
}

void PatchSizes(File& file, const WavSizes& sizes) {
    file.WriteAt(4, std::string_view(LittleEndian32(sizes.riffSize).data(), 4));
    file.WriteAt(40, std::string_view(LittleEndian32(sizes.dataSize).data(), 4));
}

}  // namespace stadivox
