/*
 * Plays a decoder through Qt by letting the sink pull: QAudioSink reads from a DecoderDevice,
 * which reads from the decoder it owns. QtPlayingSound ties the two together for as long as the
 * sound lives, and QtAudioOutput makes one for each Play on the device it was opened with.
 */
#include "audio/qt_audio_output.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace stadivox::audio {
namespace {

// Feeds the decoded data to the sink as the sink asks for it.
class DecoderDevice final : public QIODevice {
public:
    explicit DecoderDevice(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {
        // A QIODevice refuses reads until it is open.
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return finished_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (finished_ || maxSize <= 0) {
            return finished_ ? -1 : 0;
        }
        // Whole frames only, or the channels would swap; less than a frame is asked for again.
        const qint64 frame = decoder_->format().BytesPerFrame();
        // With 4-byte frames a request for 4099 bytes reads 4096, and one for 3 returns 0, which
        // means nothing for now, not the end.
        if (frame <= 0 || maxSize < frame) {
            return 0;
        }
        const std::int64_t count =
            decoder_->Read(data, static_cast<std::size_t>(maxSize - maxSize % frame));
        // A read error ends the sound just as its end does; `finished_` keeps the decoder from
        // being read again.
        if (count <= 0) {
            finished_ = true;
            return -1;
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::unique_ptr<Decoder> decoder_;
    bool finished_ = false;
};

class QtPlayingSound final : public PlayingSound {
public:
    QtPlayingSound(const QAudioDevice& device, std::unique_ptr<Decoder> decoder) {
        // Taken before the decoder is moved into the device below, after which the pointer here is
        // empty.
        const DecodedFormat& decoded = decoder->format();
        QAudioFormat format;
        format.setSampleRate(decoded.rate);
        format.setChannelCount(decoded.channels);
        format.setSampleFormat(decoded.unsigned8Bit ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        device_ = std::make_unique<DecoderDevice>(std::move(decoder));
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->start(device_.get());
    }
    QtPlayingSound(const QtPlayingSound&) = delete;
    QtPlayingSound& operator=(const QtPlayingSound&) = delete;
    ~QtPlayingSound() override { sink_->stop(); }

    bool Started() const { return sink_->error() == QAudio::NoError; }
    // Only the active state counts, so a sink that has gone idle after its data ran out is no
    // longer playing.
    bool IsPlaying() const override { return sink_->state() == QAudio::ActiveState; }

private:
    // The sink reads from the device: it goes first.
    std::unique_ptr<DecoderDevice> device_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace

std::unique_ptr<QtAudioOutput> QtAudioOutput::OpenDefault() {
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return nullptr;
    }
    return std::unique_ptr<QtAudioOutput>(new QtAudioOutput(std::move(device)));
}

std::unique_ptr<PlayingSound> QtAudioOutput::Play(std::unique_ptr<Decoder> decoder) {
    auto sound = std::make_unique<QtPlayingSound>(device_, std::move(decoder));
    // The sink reports a refused start through its error state, so it is asked right after
    // starting.
    if (!sound->Started()) {
        return nullptr;
    }
    return sound;
}

}  // namespace stadivox::audio
