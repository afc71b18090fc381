/*
 * Decodes one input along separate paths and returns an empty string when they agree, or a
 * sentence naming the first disagreement. The bytes go to a scratch file, which is read block by
 * block through a decoder and then decoded into a WAV file; both must succeed or fail alike, and
 * the WAV's header and samples must match what the decoder delivered. Only after that is the same
 * source decoded in pieces and compared with a single decoder. Streams are compared by running
 * hash and byte count, so block boundaries don't affect the result.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/decode_to_wav.h"
#include "audio/decoder_factory.h"
#include "audio/parallel_mpeg_decoder.h"
#include "core/file_system.h"
#include "core/wav_facts.h"
#include "properties.h"

namespace stadivox::fuzz {
namespace {

// FNV-1a over a stream of blocks: decodings are compared without holding them whole.
class StreamHash {
public:
    void Add(std::string_view bytes) {
        for (const char c : bytes) {
            // The cast matters where char is signed: byte 0xFF would otherwise widen to 64 set
            // bits and alter the whole hash, not just its low byte. The multiplication wraps
            // modulo 2^64.
            hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
        size_ += bytes.size();
    }
    bool operator==(const StreamHash&) const = default;
    std::uint64_t size() const { return size_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::uint64_t size_ = 0;
};

// The whole decoding's hash; none when it fails part-way.
std::optional<StreamHash> HashOf(audio::Decoder& decoder) {
    StreamHash hash;
    std::vector<char> block(4608 * 2);
    for (;;) {
        const std::int64_t count = decoder.Read(block.data(), block.size());
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return hash;
        }
        hash.Add(std::string_view(block.data(), static_cast<std::size_t>(count)));
    }
}

// An MPEG stream cut into pieces of 8 frames (far more cuts than an install makes) gives the
// bytes of one decoder, or is left to one decoder.
std::string PiecesProperty(const std::string& source) {
    using namespace audio;
    auto one = OpenMpegDecoder(source);
    auto forPieces = OpenMpegDecoder(source);
    if (!one || !forPieces) {
        return {};
    }
    // The pieces take over their own decoder, so the other one still stands at the start of the
    // stream for the reference hash.
    const auto pieces = DecodeOnAllCores(source, std::move(forPieces), PieceCuts{8, {}});
    const auto expected = HashOf(*one);
    const auto actual = HashOf(*pieces);
    // A stream that fails in the single decoder sets no expectation, whatever the pieces give.
    if (expected && !(actual && *actual == *expected)) {
        return "decoded in pieces, the stream differs from one decoder's: " +
               (actual ? std::to_string(actual->size()) + " bytes" : std::string("a failure")) +
               " where one decoder gives " + std::to_string(expected->size());
    }
    return {};
}

}  // namespace

std::string DecodeProperty(const fs::path& scratch, std::string_view input) {
    using namespace audio;
    const std::string source = Utf8FromPath(scratch / "input.mp3");
    const std::string target = Utf8FromPath(scratch / "fm_pl_1.wav");
    WriteFileAtomically(PathFromUtf8(source), input);
    // The target has the same name on each call, so a WAV left by an earlier input must not pass
    // for this one's. With the error code, a failed removal doesn't throw.
    std::error_code ignored;
    fs::remove(PathFromUtf8(target), ignored);

    // First decoding: the decoder read block by block, as the preview and the progress do.
    StreamHash stream;
    bool opened = false;
    bool clean = false;
    DecodedFormat format;
    if (const auto decoder = OpenDecoder(source)) {
        opened = true;
        format = decoder->format();
        const auto frame = static_cast<std::size_t>(format.BytesPerFrame());
        // Must precede the modulo below, which would divide by zero.
        if (frame == 0) {
            return "a decoder opened with no channels";
        }
        // Rounded down to whole frames: 4-byte frames keep 10000, 6-byte frames give 9996.
        std::vector<char> block(10000 - 10000 % frame);
        for (;;) {
            const std::int64_t count = decoder->Read(block.data(), block.size());
            if (count <= 0) {
                // Zero is the end of the stream; a negative count is a failure and leaves this
                // false.
                clean = count == 0;
                break;
            }
            if (static_cast<std::uint64_t>(count) > block.size()) {
                return "a read filled more than its block";
            }
            stream.Add(std::string_view(block.data(), static_cast<std::size_t>(count)));
            // The result is dropped, but a length query that disturbed the following reads would
            // show up as a different hash.
            decoder->LengthInBytes();
        }
    }

    // Second decoding: into a WAV file.
    const auto written = DecodeToWav(source, target, [](int) {});
    if (!opened || !clean) {
        if (written) {
            return opened ? "a decoding that failed once succeeded into a file"
                          : "a file no decoder opens was decoded";
        }
        return {};
    }
    // A decoding of no sample at all is no chant: the file is refused, never written empty.
    if (stream.size() == 0) {
        return written ? "a decoding of no sample was written as a chant" : std::string();
    }
    if (!written) {
        return "a decoding that ended cleanly failed into a file: " + written.error();
    }
    const std::string wav = ReadFileBytes(PathFromUtf8(target));
    const auto facts = ParseWavFacts(wav, wav.size());
    // Tag 1 is PCM. The data size plus the 44 header bytes must equal the file size, so 1000 bytes
    // of samples need a file of 1044.
    if (!facts || facts->formatTag != 1 || facts->channels != format.channels ||
        static_cast<int>(facts->sampleRate) != format.rate ||
        facts->bitsPerSample != (format.unsigned8Bit ? 8 : 16) ||
        facts->dataBytes + 44 != wav.size()) {
        return "the file's header does not describe the decoded audio";
    }
    StreamHash file;
    file.Add(std::string_view(wav).substr(44));
    if (!(file == stream)) {
        return "the two decodings differ: " + std::to_string(stream.size()) + " and " +
               std::to_string(file.size()) + " bytes";
    }
    // With 4-byte frames, 4610 bytes would leave 2 over and be reported.
    if (stream.size() % static_cast<std::uint64_t>(format.BytesPerFrame()) != 0) {
        return "the decoded audio ends within a frame";
    }
    return PiecesProperty(source);
}

}  // namespace stadivox::fuzz
