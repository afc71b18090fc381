#pragma once

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <memory>

namespace stadivox::audio {

struct SampleConverterFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using SampleConverter = std::unique_ptr<SwrContext, SampleConverterFreer>;

// Converts samples of `layout` and `format` at `rate` into interleaved 16-bit samples at the same
// rate, in `outChannels` (1 or 2) channels: more channels are mixed down by libswresample's
// standard matrix, in integers for 16-bit input. A layout that names no channels is taken as the
// usual one for its count. Empty when libswresample cannot do it.
SampleConverter MakeSampleConverter(const AVChannelLayout& layout, AVSampleFormat format, int rate,
                                    int outChannels);

// FFmpeg as the program uses it: quiet (a damaged file is the caller's business, not something
// to print). Its SIMD routines stay chosen by the CPU at run time, as Linux and Windows choose
// them alike: both programs write the same bytes on one machine, though a CPU with other vector
// units (say without FMA3) may round a lossy sample apart.
void SetUpFfmpegOnce();

}  // namespace stadivox::audio
