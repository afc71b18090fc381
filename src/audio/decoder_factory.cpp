#include "audio/decoder_factory.h"

#include <exception>

#include "audio/other_containers.h"
#include "audio/parallel_mpeg_decoder.h"
#include "core/file_system.h"

namespace stadivox::audio {

std::unique_ptr<Decoder> OpenDecoder(const std::string& utf8Path, DecodingThreads threads) {
    if (!IsExistingFile(PathFromUtf8(utf8Path))) {
        return nullptr;
    }
    // FFmpeg takes only its containers (WebM, Ogg, MP4, ADTS): Ogg Vorbis and Opus too, which
    // libsndfile reads as well, but about half as fast for Opus and with bytes that differ
    // between Linux and Windows for Vorbis. MPEG audio and WAV it leaves alone.
    if (auto decoder = OpenFfmpegDecoder(utf8Path)) {
        return decoder;
    }
    // libsndfile recognises its formats by their headers and reports MPEG audio as such, in
    // which case it declines and libmpg123 decodes it, as it also does headerless MPEG files
    // (never a file of another container that the decoders before it refused).
    const std::string head = ReadSourceHead(utf8Path);
    if (!StartsAsMpegAudio(head)) {
        if (auto decoder = OpenSndfileDecoder(utf8Path)) {
            if (decoder->format().channels > 2) {
                return MixedDownToStereo(std::move(decoder));
            }
            return decoder;
        }
    }
    if (IsOtherContainer(utf8Path, head)) {
        return nullptr;
    }
    auto decoder = OpenMpegDecoder(utf8Path);
    if (decoder && threads == DecodingThreads::FreeCores) {
        return DecodeOnAllCores(utf8Path, std::move(decoder));
    }
    return decoder;
}

std::expected<std::unique_ptr<Decoder>, std::string> OpenDecoderOrSayWhy(
    const std::string& utf8Path, DecodingThreads threads) {
    std::unique_ptr<Decoder> decoder;
    try {
        decoder = OpenDecoder(utf8Path, threads);
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    if (!decoder) {
        return std::unexpected(
            "No audio that Stadivox can decode (MP3, WAV, FLAC, Ogg Vorbis or Opus, WebM, "
            "MP4/M4A or AAC) is in " +
            utf8Path);
    }
    return decoder;
}

}  // namespace stadivox::audio
