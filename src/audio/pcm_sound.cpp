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

// Decoded data is read straight into the sound, this much at a time.
constexpr std::size_t kReadBytes = 1 << 20;
// Written to the file in pieces of this size, each handed to the disk as the next is written.
constexpr std::size_t kWriteBytes = 1 << 22;

}  // namespace

std::expected<PcmSound, std::string> ReadPcmSound(const std::string& utf8Path) {
    auto opened = OpenDecoderOrSayWhy(utf8Path, DecodingThreads::FreeCores);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    const std::unique_ptr<Decoder> decoder = std::move(*opened);
    const DecodedFormat format = decoder->format();
    PcmSound sound{format.rate, format.channels, {}};
    try {
        if (format.unsigned8Bit) {
            std::vector<char> block(1 << 16);
            for (;;) {
                const std::int64_t got = decoder->Read(block.data(), block.size());
                if (got == Decoder::kReadError) {
                    return std::unexpected("The audio of " + utf8Path + " could not be decoded");
                }
                if (got == 0) {
                    break;
                }
                for (std::int64_t i = 0; i < got; ++i) {
                    const int centred =
                        static_cast<unsigned char>(block[static_cast<std::size_t>(i)]) - 128;
                    sound.samples.push_back(static_cast<std::int16_t>(centred * 256));
                }
            }
            return sound;
        }
        // The length the decoder tells is reserved at once, so that the samples are never
        // moved while they grow.
        if (const std::int64_t length = decoder->LengthInBytes(); length > 0) {
            sound.samples.reserve(static_cast<std::size_t>(length) / 2 + kReadBytes / 2);
        }
        std::size_t filled = 0;
        for (;;) {
            sound.samples.resize(filled + kReadBytes / 2);
            const std::int64_t got =
                decoder->Read(reinterpret_cast<char*>(sound.samples.data() + filled), kReadBytes);
            if (got == Decoder::kReadError) {
                return std::unexpected("The audio of " + utf8Path + " could not be decoded");
            }
            filled += static_cast<std::size_t>(got) / 2;
            if (got == 0) {
                break;
            }
        }
        sound.samples.resize(filled);
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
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
    if (const auto sizes = SizesForFile(bytes.size())) {
        const auto riff = LittleEndian32(sizes->riffSize);
        const auto dataSize = LittleEndian32(sizes->dataSize);
        std::memcpy(bytes.data() + 4, riff.data(), 4);
        std::memcpy(bytes.data() + 40, dataSize.data(), 4);
    }
    return bytes;
}

std::expected<void, std::string> WritePcmSound(const PcmSound& sound, const fs::path& target) {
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
        const bool wrote =
            RunOnFreeCores((total + kWriteBytes - 1) / kWriteBytes, [&](std::size_t i) {
                try {
                    const std::size_t at = i * kWriteBytes;
                    file.WriteAt(kWavHeaderSize + at,
                                 std::string_view(bytes + at, std::min(kWriteBytes, total - at)));
                    file.StartWriteback();
                } catch (const std::exception& error) {
                    const std::lock_guard lock(failed);
                    failure = error.what();
                    throw;
                }
            });
        if (!wrote) {
            return std::unexpected(failure.empty() ? std::string("The sound could not be written")
                                                   : failure);
        }
        writer.Commit();
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

}  // namespace stadivox::audio
