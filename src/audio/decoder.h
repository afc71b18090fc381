#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

protected:
    DecodedFormat format_;
};

// The bytes of `frames` decoded frames; kUnknownLength for a count that is unknown (negative)
// or too large to tell in bytes, as decoders report for streams without a known end.
std::int64_t BytesOfFrames(std::int64_t frames, int bytesPerFrame);

// One thread decodes, or an MPEG layer III file is cut into pieces decoded on the cores that
// are free (the same bytes, sooner; for a file read from start to end, as into a WAV file).
enum class DecodingThreads { One, FreeCores };

// Chooses the decoder by the file's content, never by its name: libmpg123 for MPEG audio,
// libsndfile for WAV, AIFF and FLAC, FFmpeg for Ogg (Vorbis, Opus), WebM and Matroska, MP4/M4A
// and raw AAC. One or two channels always: more are mixed down to two. Empty when the file holds
// no audio they can decode.
std::unique_ptr<Decoder> OpenDecoder(const std::string& utf8Path,
                                     DecodingThreads threads = DecodingThreads::One);

std::unique_ptr<Decoder> OpenMpegDecoder(const std::string& utf8Path);
// Any channel count; 8-bit samples only for one or two channels.
std::unique_ptr<Decoder> OpenSndfileDecoder(const std::string& utf8Path);
// AAC, Opus, Vorbis or FLAC in WebM/Matroska, Ogg, MP4/M4A or ADTS.
std::unique_ptr<Decoder> OpenFfmpegDecoder(const std::string& utf8Path);
// The 16-bit audio of `source` in two channels; empty when it cannot be mixed.
std::unique_ptr<Decoder> MixedDownToStereo(std::unique_ptr<Decoder> source);

}  // namespace stadivox::audio
