/*
 * Decodes a source into signed 16-bit samples and turns such samples into a WAV file, either in
 * memory or on disk. The decoding loop exists once, in DecodeInBlocks; ReadPcmSound only supplies
 * callbacks that gather its blocks into one PcmSound. Both WAV functions put the samples behind
 * the header exactly as they lie in memory, and fill in the two size fields separately once the
 * data length is known. Exceptions raised while decoding or writing the file are caught and come
 * back as the error text.
 */
#include "audio/pcm_sound.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

#include "audio/decoder_factory.h"
#include "audio/free_cores.h"
#include "core/wav_header.h"

namespace stadivox::audio {
namespace {

// Decoded data is read this much at a time.
constexpr std::size_t kReadBytes = 1 << 20;
// Written to the file in pieces of this size, each handed to the disk as the next is written.
constexpr std::size_t kWriteBytes = 1 << 22;

}  // namespace

// On an error, blocks already handed on are not taken back, so the caller must discard what it
// gathered, as ReadPcmSound does.
std::expected<void, std::string> DecodeInBlocks(const std::string& utf8Path,
                                                const DecodingBegins& begin,
                                                const DecodedBlock& block) {
    auto opened = OpenDecoderOrSayWhy(utf8Path, DecodingThreads::FreeCores);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    const std::unique_ptr<Decoder> decoder = std::move(*opened);
    const DecodedFormat format = decoder->format();
    // At least 1, because the read size and the frame counts below are divided by it.
    const auto frameBytes = static_cast<std::size_t>(std::max(format.BytesPerFrame(), 1));
    try {
        const std::int64_t length = decoder->LengthInBytes();
        // Bytes become samples: 1000 bytes are 500 samples at 16 bits but 1000 at 8 bits. A length
        // of zero or less is passed on as 0.
        begin(format.rate, format.channels,
              length > 0 ? static_cast<std::size_t>(length) / (format.unsigned8Bit ? 1 : 2) : 0);
        std::vector<std::int16_t> samples(kReadBytes / sizeof(std::int16_t));
        // 8-bit samples arrive here and are widened into `samples`.
        std::vector<char> narrow(format.unsigned8Bit ? samples.size() : 0);
        for (;;) {
            char* into =
                format.unsigned8Bit ? narrow.data() : reinterpret_cast<char*>(samples.data());
            // Rounded down to whole frames, so no block ends between two channels: with 12-byte
            // frames 1048576 becomes 1048572. For 8-bit sources the limit is the 524288 bytes of
            // `narrow`, which widen into exactly the room `samples` has.
            const std::size_t wanted =
                (format.unsigned8Bit ? narrow.size() : kReadBytes) / frameBytes * frameBytes;
            const std::int64_t got = decoder->Read(into, wanted);
            // Tested ahead of the end of the sound, so that a failure is reported instead of
            // passing for a shorter sound.
            if (got == Decoder::kReadError) {
                return std::unexpected("The audio of " + utf8Path + " could not be decoded");
            }
            if (got <= 0) {
                break;
            }
            const auto bytes = static_cast<std::size_t>(got);
            if (format.unsigned8Bit) {
                for (std::size_t i = 0; i < bytes; ++i) {
                    // The cast to unsigned char matters where char is signed. Silence moves from
                    // 128 to 0, and the range 0 to 255 becomes -32768 to 32512.
                    samples[i] = static_cast<std::int16_t>(
                        (static_cast<unsigned char>(narrow[i]) - 128) * 256);
                }
            }
            // The buffer is filled again by the next read, so the callback must copy whatever it
            // wants to keep.
            block(samples.data(), bytes / frameBytes);
        }
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

std::expected<PcmSound, std::string> ReadPcmSound(const std::string& utf8Path) {
    PcmSound sound;
    const auto decoded = DecodeInBlocks(
        utf8Path,
        [&](int rate, int channels, std::size_t samples) {
            // This runs before the first block, which relies on the channel count set here to turn
            // frames into samples.
            sound = PcmSound{rate, channels, {}};
            // The length the decoder tells is reserved at once, so that the samples are never
            // moved while they grow.
            sound.samples.reserve(samples);
        },
        [&](const std::int16_t* samples, std::size_t frames) {
            sound.samples.insert(sound.samples.end(), samples,
                                 samples + frames * static_cast<std::size_t>(sound.channels));
        });
    if (!decoded) {
        return std::unexpected(decoded.error());
    }
    return sound;
}

std::string WavBytes(const PcmSound& sound) {
    const WavHeader header = MakeWavHeader(static_cast<std::uint16_t>(sound.channels),
                                           static_cast<std::uint32_t>(sound.rate), 16);
    std::string bytes(header.begin(), header.end());
    const std::size_t data = sound.samples.size() * 2;
    bytes.resize(kWavHeaderSize + data);
    std::memcpy(bytes.data() + kWavHeaderSize, sound.samples.data(), data);
    // The RIFF size lies at byte 4 and the data size at byte 40, both little-endian. Where
    // SizesForFile gives no sizes, the header stays as MakeWavHeader built it.
    if (const auto sizes = SizesForFile(bytes.size())) {
        const auto riff = LittleEndian32(sizes->riffSize);
        const auto dataSize = LittleEndian32(sizes->dataSize);
        std::memcpy(bytes.data() + 4, riff.data(), 4);
        std::memcpy(bytes.data() + 40, dataSize.data(), 4);
    }
    return bytes;
}

std::expected<void, std::string> WritePcmSound(const PcmSound& sound, const fs::path& target) {
    // Checked before the writer exists, so a sound that is too long never gets as far as the
    // target.
    const auto sizes = SizesForFile(kWavHeaderSize + sound.samples.size() * 2);
    if (!sizes) {
        return std::unexpected(std::string("The sound is too long for a WAV file"));
    }
    try {
        AtomicFileWriter writer(target);
        File& file = writer.file();
        WavHeader header = MakeWavHeader(static_cast<std::uint16_t>(sound.channels),
                                         static_cast<std::uint32_t>(sound.rate), 16);
        const auto riff = LittleEndian32(sizes->riffSize);
        const auto dataSize = LittleEndian32(sizes->dataSize);
        std::copy(riff.begin(), riff.end(), header.begin() + 4);
        std::copy(dataSize.begin(), dataSize.end(), header.begin() + 40);
        file.Write(std::string_view(header.data(), header.size()));
        // The pieces are handed to the system from all free cores at once, each at its place:
        // copying a long sound into the system's cache is work enough to share.
        const auto* bytes = reinterpret_cast<const char*>(sound.samples.data());
        const std::size_t total = sound.samples.size() * 2;
        std::string failure;
        std::mutex failed;
        // The piece count is rounded up: 10000000 bytes make 3 pieces, the last of 1611392 bytes.
        // A sound without samples makes none, leaving just the header.
        const bool wrote =
            RunOnFreeCores((total + kWriteBytes - 1) / kWriteBytes, [&](std::size_t i) {
                try {
                    const std::size_t at = i * kWriteBytes;
                    file.WriteAt(kWavHeaderSize + at,
                                 std::string_view(bytes + at, std::min(kWriteBytes, total - at)));
                    file.StartWriteback();
                } catch (const std::exception& error) {
                    // Several pieces may fail at the same time; the lock keeps their texts from
                    // mixing, and the last one stored is reported. The exception is thrown on so
                    // that the run itself counts as failed.
                    const std::lock_guard lock(failed);
                    failure = error.what();
                    throw;
                }
            });
        if (!wrote) {
            return std::unexpected(failure.empty() ? std::string("The sound could not be written")
                                                   : failure);
        }
        // Reached only when every piece was written; each earlier way out leaves the target
        // unreplaced.
        writer.Commit();
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

}  // namespace stadivox::audio
