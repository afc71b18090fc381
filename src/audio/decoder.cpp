#include "audio/decoder.h"

#include <limits>

#include "audio/parallel_mpeg_decoder.h"
#include "core/file_system.h"

namespace stadivox::audio {

std::int64_t BytesOfFrames(std::int64_t frames, int bytesPerFrame) {
    if (frames < 0 || bytesPerFrame <= 0 ||
        frames > std::numeric_limits<std::int64_t>::max() / bytesPerFrame) {
        return Decoder::kUnknownLength;
    }
    return frames * bytesPerFrame;
}

std::unique_ptr<Decoder> OpenDecoder(const std::string& utf8Path, DecodingThreads threads) {
    if (!IsExistingFile(PathFromUtf8(utf8Path))) {
        return nullptr;
    }
    // libsndfile recognises its formats by their headers and reports MPEG audio as such, in
    // which case it declines and libmpg123 decodes it, as it also does headerless MPEG files.
    if (auto decoder = OpenSndfileDecoder(utf8Path)) {
        if (decoder->format().channels > 2) {
            return MixedDownToStereo(std::move(decoder));
        }
        return decoder;
    }
#ifdef STADIVOX_FFMPEG
    // FFmpeg takes only its containers (WebM, MP4, ADTS), leaving MPEG audio to libmpg123.
    if (auto decoder = OpenFfmpegDecoder(utf8Path)) {
        return decoder;
    }
#endif
    auto decoder = OpenMpegDecoder(utf8Path);
    if (decoder && threads == DecodingThreads::FreeCores) {
        return DecodeOnAllCores(utf8Path, std::move(decoder));
    }
    return decoder;
}

}  // namespace stadivox::audio
