/*
 * Builds the libswresample context for one sound's conversion to 16-bit samples, silencing
 * FFmpeg's log first.
 */
#include "audio/ffmpeg_support.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>

namespace stadivox::audio {

SampleConverter MakeSampleConverter(const AVChannelLayout& layout, AVSampleFormat format, int rate,
                                    int outChannels) {
    SetUpFfmpegOnce();
    AVChannelLayout in{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&in, layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &layout) < 0) {
        return nullptr;
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, outChannels);
    SwrContext* context = nullptr;
    const int made =
        swr_alloc_set_opts2(&context, &out, AV_SAMPLE_FMT_S16, rate, &in, format, rate, 0, nullptr);
    // The context holds its own copies of both layouts, so they are released here whether or not
    // the call succeeded.
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    // Ownership is taken before the checks, so a context that fails swr_init is freed on return. A
    // negative `made` skips swr_init altogether.
    SampleConverter converter(context);
    if (made < 0 || swr_init(converter.get()) < 0) {
        return nullptr;
    }
    return converter;
}

void SetUpFfmpegOnce() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace stadivox::audio
