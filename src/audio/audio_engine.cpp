/*
 * Keeps the open streams in one process-wide table keyed by handle, and either hands their decoded
 * samples to the caller or plays them through a Qt audio sink. A stream opened with
 * BASS_STREAM_DECODE is pulled by BASS_ChannelGetData, which moves its position and sets its
 * finished flag; a stream without that flag is pulled by the sink through DecoderDevice, which
 * touches neither. Playing needs a successful BASS_Init first, while opening and reading streams
 * do not. Nothing here locks, so the calls must stay on one thread.
 */
#include "audio_engine.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "decoder.h"

namespace stadivox::audio {
namespace {

// Feeds a stream's decoded data to the output as the output asks for it.
class DecoderDevice final : public QIODevice {
public:
    // Opens itself at once, because a QIODevice refuses reads until it is open. The decoder is
    // only borrowed and must outlive this device.
    explicit DecoderDevice(Decoder& decoder) : decoder_(decoder) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return finished_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (finished_ || maxSize <= 0) {
            // -1 tells Qt that no more data will come; 0 answers an empty request without ending
            // the stream.
            return finished_ ? -1 : 0;
        }
        // Whole frames only, or the channels would swap.
        const qint64 frame = decoder_.format().BytesPerFrame();
        // With 4-byte frames (16-bit stereo), a request for 4098 bytes reads at most 4096.
        const std::int64_t count =
            decoder_.Read(data, static_cast<std::size_t>(maxSize - maxSize % frame));
        // A zero or negative count ends playback for good: the flag makes later reads return -1
        // without asking the decoder again.
        if (count <= 0) {
            finished_ = true;
            return -1;
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Decoder& decoder_;
    bool finished_ = false;
};

// One opened file. `position` and `finished` serve decoding streams; `played`, `device` and `sink`
// serve those that play on the output.
struct Stream {
    std::string path;
    std::uint32_t flags = 0;
    std::unique_ptr<Decoder> decoder;
    std::uint64_t position = 0;
    bool finished = false;
    bool played = false;
    // Declared between the decoder and the sink on purpose: members are destroyed in reverse
    // order, so the sink goes first, then the device it reads from, then the decoder that the
    // device refers to.
    std::unique_ptr<DecoderDevice> device;
    std::unique_ptr<QAudioSink> sink;

    bool IsDecodingStream() const { return (flags & BASS_STREAM_DECODE) != 0; }

    // The sink goes before the device because it holds a plain pointer to it. Does nothing harmful
    // when the stream is not playing, and leaves the decoder in place.
    void StopPlaying() {
        if (sink) {
            sink->stop();
        }
        sink.reset();
        device.reset();
    }
};

struct Engine {
    bool started = false;
    QAudioDevice output;
    std::map<HSTREAM, std::unique_ptr<Stream>> streams;
    // Raised before each use and not reset by BASS_Free, so the first handle is 1 and handles from
    // before a restart of the engine are not given out again.
    HSTREAM lastHandle = 0;

    Stream* Find(HSTREAM handle) {
        const auto it = streams.find(handle);
        return it == streams.end() ? nullptr : it->second.get();
    }
};

Engine& TheEngine() {
    static Engine engine;
    return engine;
}

}  // namespace

std::uint32_t BASS_GetVersion() {
    return kEngineVersion;
}

// Takes only the default device. The rate and flags are ignored, since each sink is opened with
// the format of its own stream.
bool BASS_Init(int device, std::uint32_t, std::uint32_t, void*, const void*) {
    Engine& engine = TheEngine();
    if (engine.started || device != -1) {
        return false;
    }
    engine.output = QMediaDevices::defaultAudioOutput();
    if (engine.output.isNull()) {
        return false;
    }
    engine.started = true;
    return true;
}

// Drops the streams even when the engine was never started, as they can be opened without it; the
// result only tells whether it had been started.
bool BASS_Free() {
    Engine& engine = TheEngine();
    for (auto& [handle, stream] : engine.streams) {
        stream->StopPlaying();
    }
    engine.streams.clear();
    const bool wasStarted = engine.started;
    engine.started = false;
    engine.output = QAudioDevice();
    return wasStarted;
}

HSTREAM BASS_StreamCreateFile(bool fromMemory, const void* file, std::uint64_t offset,
                              std::uint64_t length, std::uint32_t flags) {
    // Only a whole file named by its path can be opened; a memory block, an offset or a length
    // gives 0.
    if (fromMemory || file == nullptr || offset != 0 || length != 0) {
        return 0;
    }
    auto stream = std::make_unique<Stream>();
    // Copied because a replay opens the file again, when the caller's pointer may no longer be
    // valid.
    stream->path = static_cast<const char*>(file);
    stream->flags = flags;
    stream->decoder = OpenDecoder(stream->path);
    if (!stream->decoder) {
        return 0;
    }
    Engine& engine = TheEngine();
    // Taken only once the decoder is open, so a failed open uses up no handle.
    const HSTREAM handle = ++engine.lastHandle;
    engine.streams.emplace(handle, std::move(stream));
    return handle;
}

bool BASS_StreamFree(HSTREAM handle) {
    Engine& engine = TheEngine();
    Stream* stream = engine.Find(handle);
    if (stream == nullptr) {
        return false;
    }
    stream->StopPlaying();
    engine.streams.erase(handle);
    return true;
}

bool BASS_ChannelPlay(HSTREAM handle, bool restart) {
    Engine& engine = TheEngine();
    Stream* stream = engine.Find(handle);
    if (stream == nullptr || stream->IsDecodingStream() || !engine.started) {
        return false;
    }
    // Without `restart`, a stream that already has a sink is left as it is, even when its sound
    // has ended; the call then only reports the sink's error state.
    if (restart || !stream->sink) {
        stream->StopPlaying();
        if (stream->played) {
            // Playing consumed the decoder: start again from the file's beginning.
            stream->decoder = OpenDecoder(stream->path);
            if (!stream->decoder) {
                return false;
            }
        }
        const DecodedFormat& decoded = stream->decoder->format();
        QAudioFormat format;
        format.setSampleRate(decoded.rate);
        format.setChannelCount(decoded.channels);
        format.setSampleFormat(decoded.unsigned8Bit ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        stream->device = std::make_unique<DecoderDevice>(*stream->decoder);
        stream->sink = std::make_unique<QAudioSink>(engine.output, format);
        stream->sink->start(stream->device.get());
        stream->played = true;
    }
    // Starting a sink on a device returns nothing, so a refusal by the output shows only in its
    // error state.
    return stream->sink->error() == QAudio::NoError;
}

bool BASS_ChannelGetInfo(HSTREAM handle, BASS_CHANNELINFO* info) {
    Stream* stream = TheEngine().Find(handle);
    if (stream == nullptr || info == nullptr) {
        return false;
    }
    const DecodedFormat& format = stream->decoder->format();
    info->freq = static_cast<std::uint32_t>(format.rate);
    info->chans = static_cast<std::uint32_t>(format.channels);
    // The sample size comes from the decoder's format; of the flags given at opening, only the
    // decode flag is passed back.
    info->flags =
        (format.unsigned8Bit ? BASS_SAMPLE_8BITS : 0) | (stream->flags & BASS_STREAM_DECODE);
    return true;
}

bool BASS_ChannelGetAttribute(HSTREAM handle, std::uint32_t attribute, float* value) {
    Stream* stream = TheEngine().Find(handle);
    if (stream == nullptr || value == nullptr || attribute != BASS_ATTRIB_FREQ) {
        return false;
    }
    *value = static_cast<float>(stream->decoder->format().rate);
    return true;
}

std::uint32_t BASS_ChannelIsActive(HSTREAM handle) {
    Stream* stream = TheEngine().Find(handle);
    if (stream == nullptr) {
        return BASS_ACTIVE_STOPPED;
    }
    // Counts as playing until a read meets the end or an error: after the last data, one more
    // BASS_ChannelGetData that returns 0 is needed before this says stopped.
    if (stream->IsDecodingStream()) {
        return stream->finished ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    }
    // Only the active state counts, so a sink that has gone idle for want of data is reported as
    // stopped.
    return stream->sink && stream->sink->state() == QAudio::ActiveState ? BASS_ACTIVE_PLAYING
                                                                        : BASS_ACTIVE_STOPPED;
}

std::uint32_t BASS_ChannelGetData(HSTREAM handle, void* buffer, std::uint32_t length) {
    Stream* stream = TheEngine().Find(handle);
    if (stream == nullptr || buffer == nullptr || !stream->IsDecodingStream()) {
        return BASS_DATA_ERROR;
    }
    if (stream->finished) {
        return 0;
    }
    // Whole frames only, so that a caller's blocks never split a sample.
    const auto frame = static_cast<std::uint32_t>(stream->decoder->format().BytesPerFrame());
    // With 4-byte frames a length of 1023 becomes 1020. A length below one frame gives 0 without
    // marking the stream finished.
    const std::uint32_t wanted = length - length % frame;
    if (wanted == 0) {
        return 0;
    }
    const std::int64_t count = stream->decoder->Read(static_cast<char*>(buffer), wanted);
    // Tested before the position is advanced, so that the error value is never added to it.
    if (count == Decoder::kReadError) {
        stream->finished = true;
        return BASS_DATA_ERROR;
    }
    if (count == 0) {
        stream->finished = true;
    }
    stream->position += static_cast<std::uint64_t>(count);
    return static_cast<std::uint32_t>(count);
}

// Counts the bytes BASS_ChannelGetData has delivered, so a stream played through the sink stays at
// 0.
std::uint64_t BASS_ChannelGetPosition(HSTREAM handle, std::uint32_t mode) {
    Stream* stream = TheEngine().Find(handle);
    if (stream == nullptr || mode != BASS_POS_BYTE) {
        return BASS_POSITION_ERROR;
    }
    return stream->position;
}

std::uint64_t BASS_ChannelGetLength(HSTREAM handle, std::uint32_t mode) {
    Stream* stream = TheEngine().Find(handle);
    if (stream == nullptr || mode != BASS_POS_BYTE) {
        return BASS_POSITION_ERROR;
    }
    const std::int64_t length = stream->decoder->LengthInBytes();
    // A negative length from the decoder must not reach the cast, which would turn it into a huge
    // byte count.
    return length < 0 ? BASS_POSITION_ERROR : static_cast<std::uint64_t>(length);
}

}  // namespace stadivox::audio
