#include "audio/shape_to_wav.h"

#include <exception>
#include <memory>

#include "audio/decoder_factory.h"
#include "core/file_system.h"

namespace stadivox::audio {
namespace {

// Decoded data is read straight onto the end of the sound, this much at a time; each read is
// followed by the measuring of what became final.
constexpr std::size_t kReadBytes = 1 << 20;

}  // namespace

std::expected<ShapeReport, std::string> ShapeToWav(const std::string& source,
                                                   const ChantShape& shape,
                                                   const std::string& target) {
    auto opened = OpenDecoderOrSayWhy(source, DecodingThreads::FreeCores);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    std::unique_ptr<Decoder> decoder = std::move(*opened);
    const DecodedFormat format = decoder->format();
    std::expected<ShapeReport, std::string> report;
    PcmSound sound{format.rate, format.channels, {}};
    try {
        if (format.unsigned8Bit) {
            // 8-bit sources are widened on the way: read whole, then shaped.
            decoder.reset();
            auto read = ReadPcmSound(source);
            if (!read) {
                return std::unexpected(read.error());
            }
            sound = std::move(*read);
            report = ShapeChant(sound, shape);
        } else {
            const std::int64_t length = decoder->LengthInBytes();
            const std::size_t expected =
                length > 0 ? static_cast<std::size_t>(length) / 2 + kReadBytes / 2 : 0;
            // Reserved at once, so that the samples are never moved while they grow.
            sound.samples.reserve(expected);
            ShapingAsDecoded shaping(shape, format.rate, format.channels,
                                     expected / static_cast<std::size_t>(format.channels));
            const auto wanted = shaping.FramesWanted();
            for (;;) {
                const std::size_t filled = sound.samples.size();
                if (filled + kReadBytes / 2 > sound.samples.capacity()) {
                    shaping.SamplesMove();
                }
                sound.samples.resize(filled + kReadBytes / 2);
                const std::int64_t got = decoder->Read(
                    reinterpret_cast<char*>(sound.samples.data() + filled), kReadBytes);
                if (got == Decoder::kReadError) {
                    return std::unexpected("Decoding failed in " + source);
                }
                sound.samples.resize(filled + static_cast<std::size_t>(got) / 2);
                if (got == 0) {
                    break;
                }
                shaping.Decoded(sound);
                if (wanted && sound.Frames() > *wanted) {
                    break;  // past the end asked for: the rest would be cut away
                }
            }
            // The decoder's cores are free again for the measuring that is left.
            decoder.reset();
            report = shaping.Finish(sound);
        }
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    if (!report) {
        return report;
    }
    if (auto written = WritePcmSound(sound, PathFromUtf8(target)); !written) {
        return std::unexpected(written.error());
    }
    return report;
}

}  // namespace stadivox::audio
