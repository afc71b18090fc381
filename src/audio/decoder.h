#pragma once

#include <cstddef>
#include <cstdint>

namespace stadivox::audio {

// Decoded data is interleaved little-endian signed 16-bit, or the unsigned bytes of an 8-bit
// source, at the source's own rate and channel count.
struct DecodedFormat {
    int rate = 0;
    int channels = 0;
    bool unsigned8Bit = false;

    int BytesPerFrame() const { return channels * (unsigned8Bit ? 1 : 2); }
};

class Decoder {
public:
    static constexpr std::int64_t kReadError = -1;
    static constexpr std::int64_t kUnknownLength = -1;

    virtual ~Decoder() = default;
    const DecodedFormat& format() const { return format_; }

    // Fills up to `size` bytes; 0 at the end of the audio, kReadError on an error that the
    // decoder cannot get past. Damaged frames that the decoder skips are no errors.
    virtual std::int64_t Read(char* buffer, std::size_t size) = 0;
    // Bytes of decoded data in all, or kUnknownLength.
    virtual std::int64_t LengthInBytes() = 0;
    // For a decoder that converts float samples to 16 bits: whether a sample read so far was
    // sound (IsAudibleFloat). Then 16-bit output that is silent throughout is a fault of the
    // conversion, not the source's silence. False for decoders that hand on integer samples,
    // whose output is the source's own.
    virtual bool SourceHeldSound() const { return false; }

protected:
    DecodedFormat format_;
};

// The bytes of `frames` decoded frames; kUnknownLength for a count that is unknown (negative)
// or too large to tell in bytes, as decoders report for streams without a known end.
std::int64_t BytesOfFrames(std::int64_t frames, int bytesPerFrame);

}  // namespace stadivox::audio
