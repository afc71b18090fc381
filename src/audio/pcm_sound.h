#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace stadivox::audio {

// A whole sound in memory as signed 16-bit samples, interleaved: what levelling, cutting and
// fading work on. Chants are short, so holding one whole costs little.
struct PcmSound {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// Decodes any source the decoders read (8-bit sources are widened to 16 bits), an MPEG layer III
// file on the free cores. The error says what failed.
std::expected<PcmSound, std::string> ReadPcmSound(const std::string& utf8Path);

// The same decoding, handed on block by block so that the sound need not be held whole: `begin`
// is told the sound's rate, channels and the samples the decoder expects (0 when it cannot
// tell), then `block` gets each block's interleaved 16-bit frames. Whatever either throws ends
// the decoding, its words the error.
using DecodingBegins = std::function<void(int rate, int channels, std::size_t samples)>;
using DecodedBlock = std::function<void(const std::int16_t* samples, std::size_t frames)>;
std::expected<void, std::string> DecodeInBlocks(const std::string& utf8Path,
                                                const DecodingBegins& begin,
                                                const DecodedBlock& block);

// The sound as a 16-bit PCM WAV file's bytes.
std::string WavBytes(const PcmSound& sound);

// Writes the sound as a 16-bit PCM WAV file that replaces `target` only once complete, straight
// from its samples.
std::expected<void, std::string> WritePcmSound(const PcmSound& sound, const fs::path& target);

}  // namespace stadivox::audio
