// More than two channels (a 5.1 WAV file, say) become two: the game plays one or two.
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/ffmpeg_support.h"

namespace stadivox::audio {
namespace {

// Wraps a decoder of signed 16-bit frames with any number of channels. Each Read takes one source
// frame for every stereo frame asked for, so the rate and the number of frames stay and only the
// frame size changes.
class StereoDownmix final : public Decoder {
public:
    StereoDownmix(std::unique_ptr<Decoder> source, SampleConverter mixer)
        : source_(std::move(source)), mixer_(std::move(mixer)) {
        format_ = {source_->format().rate, 2, false};
    }

    std::int64_t Read(char* buffer, std::size_t size) override {
        const auto frames = size / static_cast<std::size_t>(format_.BytesPerFrame());
        const auto sourceFrame = static_cast<std::size_t>(source_->format().BytesPerFrame());
        // Sized in source frames, not in the caller's bytes: 4096 bytes asked for are 1024 stereo
        // frames, and 1024 frames of 5.1 sound take 12288 bytes.
        wide_.resize(frames * sourceFrame);
        const std::int64_t read = source_->Read(wide_.data(), wide_.size());
        if (read <= 0) {
            return read;
        }
        const auto* in = reinterpret_cast<const std::uint8_t*>(wide_.data());
        auto* out = reinterpret_cast<std::uint8_t*>(buffer);
        // Without resampling every frame comes out at once.
        const int mixed =
            swr_convert(mixer_.get(), &out, static_cast<int>(frames), &in,
                        static_cast<int>(static_cast<std::size_t>(read) / sourceFrame));
        return mixed < 0 ? kReadError : std::int64_t{mixed} * format_.BytesPerFrame();
    }

    std::int64_t LengthInBytes() override {
        const std::int64_t length = source_->LengthInBytes();
        // An unknown length is a marker and must not enter the arithmetic. Otherwise 1200 bytes of
        // 5.1 sound are 100 frames, hence 400 bytes of stereo.
        return length == kUnknownLength
                   ? length
                   : length / source_->format().BytesPerFrame() * format_.BytesPerFrame();
    }

    bool SourceHeldSound() const override { return source_->SourceHeldSound(); }

private:
    std::unique_ptr<Decoder> source_;
    SampleConverter mixer_;
    std::vector<char> wide_;
};

}  // namespace

std::unique_ptr<Decoder> MixedDownToStereo(std::unique_ptr<Decoder> source) {
    // The mixer below is told to expect signed 16-bit samples, so unsigned bytes are turned away.
    // The source is owned here and goes with a null result.
    if (source->format().unsigned8Bit) {
        return nullptr;
    }
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, source->format().channels);
    auto mixer =
        MakeSampleConverter(layout, AV_SAMPLE_FMT_S16, source->format().rate, /*outChannels=*/2);
    av_channel_layout_uninit(&layout);
    if (!mixer) {
        return nullptr;
    }
    return std::make_unique<StereoDownmix>(std::move(source), std::move(mixer));
}

}  // namespace stadivox::audio
