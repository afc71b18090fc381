// FLAC files, WebM and Matroska, Ogg, MP4/M4A and raw AAC (ADTS) through FFmpeg's libavformat
// and libavcodec: AAC, Opus, Vorbis, FLAC and Apple Lossless streams, converted by libswresample
// into 16-bit samples at the stream's own rate, one channel or two (more are mixed down).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/ffmpeg_support.h"
#include "audio/float_samples.h"

namespace stadivox::audio {
namespace {

// The containers and codecs taken here; the Windows build holds only these, so a Linux build
// with every FFmpeg demuxer must take no more, or the two would differ. MP3 and WAV stay with
// libmpg123 and libsndfile, whatever FFmpeg would make of them. FLAC files come here too:
// libsndfile refuses FLAC of 12, 15 or 20 bits, a file that starts at a frame header or after
// bytes it cannot parse, and stops at damage or at a wrong count of samples in the header,
// where FFmpeg reads on; and it mixes more channels down by a guessed layout, where FFmpeg
// knows FLAC's (three channels are left, right and centre).
constexpr std::array<std::string_view, 5> kContainers = {"mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm",
                                                         "ogg", "aac", "flac"};
constexpr std::array<AVCodecID, 5> kCodecs = {AV_CODEC_ID_AAC, AV_CODEC_ID_OPUS, AV_CODEC_ID_VORBIS,
                                              AV_CODEC_ID_FLAC, AV_CODEC_ID_ALAC};

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

class FfmpegDecoder final : public Decoder {
public:
    FfmpegDecoder(std::unique_ptr<AVFormatContext, FormatCloser> container,
                  std::unique_ptr<AVCodecContext, CodecCloser> codec, int stream)
        : container_(std::move(container)),
          codec_(std::move(codec)),
          stream_(stream),
          packet_(av_packet_alloc()),
          frame_(av_frame_alloc()) {}

    // Decodes up to the first frame, which settles the format. False when no audio comes.
    bool Start() {
        if (!packet_ || !frame_ || !NextFrame()) {
            return false;
        }
        const int channels = frame_->ch_layout.nb_channels;
        if (channels <= 0 || frame_->sample_rate <= 0) {
            return false;
        }
        format_ = {frame_->sample_rate, channels == 1 ? 1 : 2, false};
        inputRate_ = frame_->sample_rate;
        inputFormat_ = frame_->format;
        mixer_ = MakeSampleConverter(frame_->ch_layout, static_cast<AVSampleFormat>(inputFormat_),
                                     inputRate_, format_.channels);
        if (!mixer_) {
            return false;
        }
        const AVStream* stream = container_->streams[stream_];
        if (stream->duration > 0) {
            length_ = BytesOfFrames(
                av_rescale_q(stream->duration, stream->time_base, AVRational{1, format_.rate}),
                format_.BytesPerFrame());
        } else if (container_->duration > 0) {
            length_ = BytesOfFrames(av_rescale(container_->duration, format_.rate, AV_TIME_BASE),
                                    format_.BytesPerFrame());
        }
        return Convert();
    }

    std::int64_t Read(char* buffer, std::size_t size) override {
        std::size_t filled = 0;
        while (filled < size) {
            if (pendingOffset_ == pending_.size()) {
                pending_.clear();
                pendingOffset_ = 0;
                if (finished_ || !NextFrame() || !Convert()) {
                    break;
                }
                continue;
            }
            const std::size_t count = std::min(size - filled, pending_.size() - pendingOffset_);
            std::memcpy(buffer + filled, pending_.data() + pendingOffset_, count);
            pendingOffset_ += count;
            filled += count;
        }
        if (filled == 0 && failed_) {
            return kReadError;
        }
        return static_cast<std::int64_t>(filled);
    }

    std::int64_t LengthInBytes() override { return length_; }

    bool SourceHeldSound() const override { return heldSound_; }

private:
    // The next decoded frame of the stream into frame_; false at the end. Damaged packets are
    // skipped, as libmpg123 skips damaged frames.
    bool NextFrame() {
        for (;;) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == 0) {
                return true;
            }
            if (received == AVERROR_EOF) {
                finished_ = true;
                return false;
            }
            // Anything else is a frame the decoder could not make: the next packet may do better.
            if (draining_) {
                finished_ = true;
                return false;
            }
            const int read = av_read_frame(container_.get(), packet_.get());
            if (read < 0) {
                // The end of the file, or the point where a truncated or damaged file stops
                // making sense: what came before is the audio.
                draining_ = true;
                avcodec_send_packet(codec_.get(), nullptr);
                continue;
            }
            if (packet_->stream_index == stream_) {
                // A packet the decoder refuses as damaged is dropped.
                static_cast<void>(avcodec_send_packet(codec_.get(), packet_.get()));
            }
            av_packet_unref(packet_.get());
        }
    }

    // frame_ as 16-bit samples into pending_. A frame whose format changed midway is dropped:
    // the file's header already says what the audio is.
    bool Convert() {
        if (frame_->sample_rate != inputRate_ || frame_->format != inputFormat_) {
            return true;
        }
        const int frames = swr_get_out_samples(mixer_.get(), frame_->nb_samples);
        if (frames < 0) {
            failed_ = true;
            return false;
        }
        if (!heldSound_) {
            heldSound_ = FrameHoldsSound();
        }
        pending_.resize(static_cast<std::size_t>(frames) *
                        static_cast<std::size_t>(format_.BytesPerFrame()));
        auto* out = reinterpret_cast<std::uint8_t*>(pending_.data());
        const int converted = swr_convert(mixer_.get(), &out, frames,
                                          const_cast<const std::uint8_t**>(frame_->extended_data),
                                          frame_->nb_samples);
        av_frame_unref(frame_.get());
        if (converted < 0) {
            failed_ = true;
            return false;
        }
        pending_.resize(static_cast<std::size_t>(converted) *
                        static_cast<std::size_t>(format_.BytesPerFrame()));
        return true;
    }

    // Whether frame_, in float samples (as the AAC, Opus and Vorbis decoders give), holds sound.
    bool FrameHoldsSound() const {
        const auto format = static_cast<AVSampleFormat>(frame_->format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const int channels = frame_->ch_layout.nb_channels;
        const int planes = planar ? channels : 1;
        const auto perPlane = static_cast<std::size_t>(frame_->nb_samples) *
                              static_cast<std::size_t>(planar ? 1 : channels);
        for (int plane = 0; plane < planes; ++plane) {
            const std::uint8_t* data = frame_->extended_data[plane];
            if (format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP) {
                const auto* samples = reinterpret_cast<const float*>(data);
                if (std::any_of(samples, samples + perPlane, IsAudibleFloat)) {
                    return true;
                }
            } else if (format == AV_SAMPLE_FMT_DBL || format == AV_SAMPLE_FMT_DBLP) {
                const auto* samples = reinterpret_cast<const double*>(data);
                if (std::any_of(samples, samples + perPlane, IsAudibleFloat)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::unique_ptr<AVFormatContext, FormatCloser> container_;
    std::unique_ptr<AVCodecContext, CodecCloser> codec_;
    int stream_;
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    SampleConverter mixer_;
    int inputRate_ = 0;
    int inputFormat_ = 0;
    std::int64_t length_ = kUnknownLength;
    std::vector<char> pending_;
    std::size_t pendingOffset_ = 0;
    bool draining_ = false;
    bool finished_ = false;
    bool failed_ = false;
    bool heldSound_ = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenFfmpegDecoder(const std::string& utf8Path) {
    SetUpFfmpegOnce();
    // "file:" keeps a name with a colon from being taken for another protocol; FFmpeg's file
    // protocol reads UTF-8 names on Windows too.
    const std::string url = "file:" + utf8Path;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, url.c_str(), nullptr, nullptr) < 0) {
        return nullptr;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> container(opened);
    if (std::find(kContainers.begin(), kContainers.end(),
                  std::string_view(container->iformat->name)) == kContainers.end()) {
        return nullptr;
    }
    if (avformat_find_stream_info(container.get(), nullptr) < 0) {
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(container.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || codec == nullptr ||
        std::find(kCodecs.begin(), kCodecs.end(), codec->id) == kCodecs.end()) {
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecCloser> context(avcodec_alloc_context3(codec));
    if (!context ||
        avcodec_parameters_to_context(context.get(), container->streams[stream]->codecpar) < 0) {
        return nullptr;
    }
    // One thread: the same bytes on every machine, and the cores go to the files of a batch.
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        if (static_cast<int>(i) != stream) {
            container->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    auto decoder =
        std::make_unique<FfmpegDecoder>(std::move(container), std::move(context), stream);
    if (!decoder->Start()) {
        return nullptr;
    }
    return decoder;
}

}  // namespace stadivox::audio
