#include "audio/pcm_sound.h"

#include <cstring>
#include <exception>

#include "audio/decoder_factory.h"
#include "core/wav_header.h"

namespace stadivox::audio {

std::expected<PcmSound, std::string> ReadPcmSound(const std::string& utf8Path) {
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = OpenDecoder(utf8Path);
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    if (!decoder) {
        return std::unexpected("No audio can be decoded from " + utf8Path);
    }
    const DecodedFormat format = decoder->format();
    PcmSound sound{format.rate, format.channels, {}};
    std::vector<char> block(1 << 16);
    for (;;) {
        const std::int64_t got = decoder->Read(block.data(), block.size());
        if (got == Decoder::kReadError) {
            return std::unexpected("The audio of " + utf8Path + " could not be decoded");
        }
        if (got == 0) {
            break;
        }
        const auto bytes = static_cast<std::size_t>(got);
        if (format.unsigned8Bit) {
            for (std::size_t i = 0; i < bytes; ++i) {
                const int centred = static_cast<unsigned char>(block[i]) - 128;
                sound.samples.push_back(static_cast<std::int16_t>(centred * 256));
            }
        } else {
            const std::size_t before = sound.samples.size();
            sound.samples.resize(before + bytes / 2);
            std::memcpy(sound.samples.data() + before, block.data(), bytes / 2 * 2);
        }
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
    if (!SizesForFile(kWavHeaderSize + sound.samples.size() * 2)) {
        return std::unexpected(std::string("The sound is too long for a WAV file"));
    }
    try {
        WriteFileAtomically(target, WavBytes(sound));
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

}  // namespace stadivox::audio
