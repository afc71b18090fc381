// A preview plays on a thread of the output's own, which refills a few buffers as waveOut hands
// them back (CALLBACK_EVENT): the windows never wait for the sound, and a long decoding on the
// window thread does not starve it. Only that thread touches the decoder while the sound plays.
#include "audio/wave_out_output_windows.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace stadivox::audio {
namespace {

constexpr std::size_t kBufferCount = 4;
// Each buffer holds about this share of a second: short enough that a stop is heard at once,
// long enough that a busy machine never lets the output run dry.
constexpr int kBuffersPerSecond = 10;

WAVEFORMATEX WaveFormat(const DecodedFormat& decoded) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(decoded.channels);
    format.nSamplesPerSec = static_cast<DWORD>(decoded.rate);
    format.wBitsPerSample = decoded.unsigned8Bit ? 8 : 16;
    format.nBlockAlign = static_cast<WORD>(decoded.BytesPerFrame());
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

class WaveOutSound final : public PlayingSound {
public:
    static std::unique_ptr<WaveOutSound> Open(std::unique_ptr<Decoder> decoder) {
        const DecodedFormat& decoded = decoder->format();
        if (decoded.channels <= 0 || decoded.rate <= 0) {
            return nullptr;
        }
        const HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (event == nullptr) {
            return nullptr;
        }
        const WAVEFORMATEX format = WaveFormat(decoded);
        HWAVEOUT device = nullptr;
        if (::waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event), 0,
                          CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            ::CloseHandle(event);
            return nullptr;
        }
        return std::unique_ptr<WaveOutSound>(new WaveOutSound(std::move(decoder), device, event));
    }

    WaveOutSound(const WaveOutSound&) = delete;
    WaveOutSound& operator=(const WaveOutSound&) = delete;

    ~WaveOutSound() override {
        stop_ = true;
        ::SetEvent(event_);
        feeder_.join();
        // Returns every queued buffer at once, so they can be released.
        ::waveOutReset(device_);
        for (Buffer& buffer : buffers_) {
            if (buffer.prepared) {
                ::waveOutUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
            }
        }
        ::waveOutClose(device_);
        ::CloseHandle(event_);
    }

    bool IsPlaying() const override { return !finished_; }

private:
    struct Buffer {
        std::vector<char> bytes;
        WAVEHDR header{};
        bool prepared = false;
        bool queued = false;
    };

    WaveOutSound(std::unique_ptr<Decoder> decoder, HWAVEOUT device, HANDLE event)
        : decoder_(std::move(decoder)), device_(device), event_(event) {
        const std::size_t frame = static_cast<std::size_t>(decoder_->format().BytesPerFrame());
        const std::size_t frames =
            static_cast<std::size_t>(decoder_->format().rate) / kBuffersPerSecond + 1;
        for (Buffer& buffer : buffers_) {
            buffer.bytes.resize(frames * frame);
        }
        feeder_ = std::thread([this] { Feed(); });
    }

    // Fills one free buffer and queues it; false at the end of the audio or on a failure.
    bool Queue(Buffer& buffer) {
        // Whole frames only, or the channels would swap.
        const std::int64_t count = decoder_->Read(buffer.bytes.data(), buffer.bytes.size());
        if (count <= 0) {
            return false;
        }
        if (buffer.prepared) {
            ::waveOutUnprepareHeader(device_, &buffer.header, sizeof(WAVEHDR));
            buffer.prepared = false;
        }
        buffer.header = WAVEHDR{};
        buffer.header.lpData = buffer.bytes.data();
        buffer.header.dwBufferLength = static_cast<DWORD>(count);
        if (::waveOutPrepareHeader(device_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            return false;
        }
        buffer.prepared = true;
        if (::waveOutWrite(device_, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            return false;
        }
        buffer.queued = true;
        return true;
    }

    void Feed() {
        bool moreAudio = true;
        while (!stop_) {
            bool anyQueued = false;
            for (Buffer& buffer : buffers_) {
                if (buffer.queued && (buffer.header.dwFlags & WHDR_DONE) != 0) {
                    buffer.queued = false;
                }
                if (!buffer.queued && moreAudio) {
                    moreAudio = Queue(buffer);
                }
                anyQueued = anyQueued || buffer.queued;
            }
            if (!anyQueued) {
                break;
            }
            ::WaitForSingleObject(event_, INFINITE);
        }
        finished_ = true;
    }

    std::unique_ptr<Decoder> decoder_;
    HWAVEOUT device_;
    HANDLE event_;
    std::array<Buffer, kBufferCount> buffers_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> finished_ = false;
    std::thread feeder_;
};

}  // namespace

std::unique_ptr<WaveOutAudioOutput> WaveOutAudioOutput::OpenDefault() {
    if (::waveOutGetNumDevs() == 0) {
        return nullptr;
    }
    const WAVEFORMATEX cdQuality = WaveFormat(DecodedFormat{44100, 2, false});
    if (::waveOutOpen(nullptr, WAVE_MAPPER, &cdQuality, 0, 0, WAVE_FORMAT_QUERY) !=
        MMSYSERR_NOERROR) {
        return nullptr;
    }
    return std::unique_ptr<WaveOutAudioOutput>(new WaveOutAudioOutput());
}

std::unique_ptr<PlayingSound> WaveOutAudioOutput::Play(std::unique_ptr<Decoder> decoder) {
    return WaveOutSound::Open(std::move(decoder));
}

}  // namespace stadivox::audio
