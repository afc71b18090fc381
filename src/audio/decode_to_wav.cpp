#include "audio/decode_to_wav.h"

#include <cstring>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/float_samples.h"
#include "core/file_system.h"
#include "core/wav_header.h"

namespace stadivox::audio {
namespace {

constexpr std::size_t kBlockSize = 10000;
// Decoded blocks reach the file in batches of about this size: one system call per 10000-byte
// block costs more than the batching, and the file is only renamed into place once complete.
constexpr std::size_t kWriteBatchSize = 1 << 20;

// Whether 16-bit samples are all silent (IsSilentSample). A sound is looked at only until its
// first louder sample, so this costs next to nothing for any chant.
bool AllSilent(const char* bytes, std::size_t size) {
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, bytes + at, 2);
        if (!IsSilentSample(sample)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::expected<void, std::string> DecodeToWav(const std::string& source, const std::string& target,
                                             const DecodeProgress& onProgress) {
    auto opened = OpenDecoderOrSayWhy(source, DecodingThreads::FreeCores);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    return WriteDecodedWav(std::move(*opened), source, target, onProgress);
}

std::expected<void, std::string> WriteDecodedWav(std::unique_ptr<Decoder> decoder,
                                                 const std::string& source,
                                                 const std::string& target,
                                                 const DecodeProgress& onProgress) {
    const DecodedFormat& format = decoder->format();
    // Whole frames only, so that a block never splits a sample.
    const auto frame = static_cast<std::size_t>(format.BytesPerFrame());
    const std::size_t blockSize = kBlockSize - kBlockSize % frame;

    try {
        AtomicFileWriter writer(PathFromUtf8(target));
        File& file = writer.file();
        const WavHeader header =
            MakeWavHeader(static_cast<std::uint16_t>(format.channels),
                          static_cast<std::uint32_t>(format.rate), format.unsigned8Bit ? 8 : 16);
        file.Write(std::string_view(header.data(), header.size()));
        std::uint64_t fileSize = kWavHeaderSize;
        std::int64_t position = 0;
        onProgress(0);

        // Blocks are read straight into the batch that goes to the file next.
        std::vector<char> batch(kWriteBatchSize + kBlockSize);
        std::size_t batched = 0;
        // 8-bit output is the source's own bytes: only converted samples can be silent by fault.
        bool silent = !format.unsigned8Bit;
        for (;;) {
            const std::int64_t count = decoder->Read(batch.data() + batched, blockSize);
            if (count == Decoder::kReadError) {
                return std::unexpected("Decoding failed in " + source);
            }
            if (count == 0) {
                break;
            }
            if (silent) {
                silent = AllSilent(batch.data() + batched, static_cast<std::size_t>(count));
            }
            fileSize += static_cast<std::uint64_t>(count);
            if (!SizesForFile(fileSize)) {
                return std::unexpected("The decoded audio is too long for a WAV file: " + source);
            }
            batched += static_cast<std::size_t>(count);
            if (batched >= kWriteBatchSize) {
                file.Write(std::string_view(batch.data(), batched));
                // The file is made durable before it replaces the old chant; writing it back
                // while decoding goes on keeps that final wait short.
                file.StartWriteback();
                batched = 0;
            }
            position += count;
            onProgress(ProgressPercent(position, decoder->LengthInBytes()));
        }
        // A chant without a sample, or silent where its source was not, is not installed: the
        // game would play nothing, and the player would never hear why.
        if (position == 0) {
            return std::unexpected("No sound could be decoded from " + source);
        }
        if (silent && decoder->SourceHeldSound()) {
            return std::unexpected("The decoded sound came out silent, though the file is not: " +
                                   source);
        }
        file.Write(std::string_view(batch.data(), batched));

        PatchSizes(file, *SizesForFile(fileSize));
        writer.Commit();
    } catch (const std::exception& error) {
        // File system errors, and anything else (memory): never past the caller's windows.
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

}  // namespace stadivox::audio
