/*
 * Reads the header fields and the samples of a WAV file out of a string of bytes, so that tests
 * can compare them. After the 12-byte RIFF/WAVE head it walks chunk by chunk to the data chunk,
 * which ends the walk; bytes that don't fit are reported as a test failure, not thrown.
 */
#include "wav_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace stadivox::test {
namespace {

std::uint32_t Read32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // Little-endian, so the last byte goes in first: 44 AC 00 00 gives 0xAC44, or 44100.
    for (int i = 3; i >= 0; --i) {
        value =
            (value << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint16_t Read16(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}

}  // namespace

WavFile ParseWav(std::string_view bytes) {
    WavFile wav;
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        ADD_FAILURE() << "not a RIFF/WAVE file";
        return wav;
    }
    wav.riffSize = Read32(bytes, 4);
    std::size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        const std::string_view tag = bytes.substr(offset, 4);
        const std::uint32_t size = Read32(bytes, offset + 4);
        if (tag == "fmt " && offset + 24 <= bytes.size()) {
            wav.formatTag = Read16(bytes, offset + 8);
            wav.channels = Read16(bytes, offset + 10);
            wav.sampleRate = Read32(bytes, offset + 12);
            wav.byteRate = Read32(bytes, offset + 16);
            wav.blockAlign = Read16(bytes, offset + 20);
            wav.bitsPerSample = Read16(bytes, offset + 22);
        } else if (tag == "data") {
            wav.dataSize = size;
            wav.dataOffset = offset + 8;
            // substr stops at the end of the bytes, so a cut-off file gives less data than
            // dataSize claims.
            wav.data = std::string(bytes.substr(offset + 8, size));
            return wav;
        }
        // An odd chunk is followed by a pad byte: size 5 moves on by 8 + 5 + 1 = 14.
        offset += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no data chunk";
    return wav;
}

}  // namespace stadivox::test
