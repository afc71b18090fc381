#include "audio/decoder.h"

#include <limits>

namespace stadivox::audio {

std::int64_t BytesOfFrames(std::int64_t frames, int bytesPerFrame) {
    if (frames < 0 || bytesPerFrame <= 0 ||
        frames > std::numeric_limits<std::int64_t>::max() / bytesPerFrame) {
        return Decoder::kUnknownLength;
    }
    return frames * bytesPerFrame;
}

}  // namespace stadivox::audio
