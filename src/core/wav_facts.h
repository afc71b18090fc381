#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/file_system.h"

namespace stadivox {

// What is wrong with a WAV file's header against the file itself.
enum class WavFlaw {
    NoSound,        // not one whole sample frame of sound
    UnknownLength,  // a data size of 0 or 0xFFFFFFFF before sound: written before it was known
    CutShort,       // the data chunk claims more sound than the file holds
    Oversized,      // far more bytes than the header accounts for, or more than RIFF can hold
};

// What a RIFF/WAVE file's header says about its sound.
struct WavFacts {
    std::uint16_t formatTag = 0;  // 1 for PCM
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataBytes = 0;  // what the file holds of the data chunk
    // The data chunk's size field as written, where its sound starts, and the file's size.
    std::uint32_t declaredDataBytes = 0;
    std::uint64_t dataOffset = 0;
    std::uint64_t fileSize = 0;

    // Whether the game plays it: plain PCM, 8 or 16 bits, one or two channels.
    bool GameCanPlay() const;
    double Seconds() const;
    // The declared data chunk's length in seconds.
    double DeclaredSeconds() const;
    // Empty when the header and the file agree and there is sound.
    std::optional<WavFlaw> Flaw() const;
    // Whether the header describes the file as it is (a file without sound does).
    bool SizeAgrees() const;
};

// The largest file a RIFF header can describe: its size field counts 32 bits after 8 bytes.
inline constexpr std::uint64_t kLargestWavFile = 0xFFFFFFFFull + 8;
// What may follow the sound: tags, cue points and a cover picture, never gigabytes.
inline constexpr std::uint64_t kBytesAfterSoundAllowed = 16ull << 20;

// Reads the "fmt " and "data" chunks from the start of a file (`head`, at least the header)
// of `fileSize` bytes; a data chunk that claims more than the file holds counts what is there.
// Empty when the bytes are no RIFF/WAVE file with both chunks.
std::optional<WavFacts> ParseWavFacts(std::string_view head, std::uint64_t fileSize);

// Reads enough of the file to parse its header; empty when it cannot be read or is no WAV file.
std::optional<WavFacts> ReadWavFacts(const fs::path& file);

}  // namespace stadivox
