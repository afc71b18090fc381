// WAV, AIFF, FLAC and Ogg through libsndfile, which recognises them by their headers.
#ifdef _WIN32
// sf_wchar_open, for file names outside the ANSI code page.
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#endif
#include <sndfile.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/float_samples.h"
#include "core/file_system.h"

namespace stadivox::audio {
namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const {
        if (file != nullptr) {
            sf_close(file);
        }
    }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

SNDFILE* OpenForReading(const std::string& utf8Path, SF_INFO* info) {
    // A failed open writes libsndfile's one global error buffer, which threads decoding side by
    // side would share (ThreadSanitizer reports the race); opening is short, so opens take turns.
    static std::mutex opening;
    const std::lock_guard lock(opening);
#ifdef _WIN32
    return sf_wchar_open(PathFromUtf8(utf8Path).c_str(), SFM_READ, info);
#else
    return sf_open(utf8Path.c_str(), SFM_READ, info);
#endif
}

class SndfileDecoder final : public Decoder {
public:
    SndfileDecoder(SndfileHandle file, const SF_INFO& info)
        : file_(std::move(file)), frames_(info.frames) {
        // Unsigned bytes pass unchanged only where they can reach a WAV file as they are: more
        // channels are mixed down in 16 bits.
        const int samples = info.format & SF_FORMAT_SUBMASK;
        format_ = {info.samplerate, info.channels,
                   samples == SF_FORMAT_PCM_U8 && info.channels <= 2};
        // libsndfile hands float samples to a 16-bit read unscaled (every sample of a float
        // WAV became 0 or a single step), or, told to scale, scaled by the file's own peak:
        // they are read as they are and converted here instead.
        floatSamples_ = samples == SF_FORMAT_FLOAT || samples == SF_FORMAT_DOUBLE;
        // Louder-than-full-scale samples of other kinds clip instead of wrapping round.
        sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }

    std::int64_t Read(char* buffer, std::size_t size) override {
        const std::size_t frameBytes = static_cast<std::size_t>(format_.BytesPerFrame());
        const auto frames = static_cast<sf_count_t>(size / frameBytes);
        if (frames == 0) {
            return 0;
        }
        sf_count_t read = 0;
        if (format_.unsigned8Bit) {
            // The file's own unsigned bytes, unconverted.
            read = sf_read_raw(file_.get(), buffer, frames * format_.channels);
            read /= format_.channels;
        } else if (floatSamples_) {
            read = ReadFloatSamples(reinterpret_cast<std::int16_t*>(buffer), frames);
        } else {
            read = sf_readf_short(file_.get(), reinterpret_cast<short*>(buffer), frames);
        }
        if (read < frames && sf_error(file_.get()) != SF_ERR_NO_ERROR) {
            return read > 0 ? read * format_.BytesPerFrame() : kReadError;
        }
        return read * format_.BytesPerFrame();
    }

    std::int64_t LengthInBytes() override {
        return BytesOfFrames(frames_, format_.BytesPerFrame());
    }

    bool SourceHeldSound() const override { return heldSound_; }

private:
    // Read unscaled (full scale at ±1.0, as stored: libsndfile normalises only integer data
    // read as double) and made 16-bit by the one rule for float samples.
    sf_count_t ReadFloatSamples(std::int16_t* out, sf_count_t frames) {
        const auto count =
            static_cast<std::size_t>(frames) * static_cast<std::size_t>(format_.channels);
        wide_.resize(count);
        const sf_count_t read = sf_readf_double(file_.get(), wide_.data(), frames);
        const auto samples = static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) *
                             static_cast<std::size_t>(format_.channels);
        for (std::size_t i = 0; i < samples; ++i) {
            out[i] = SampleFromFloat(wide_[i]);
        }
        if (!heldSound_) {
            heldSound_ =
                std::any_of(wide_.begin(), wide_.begin() + static_cast<std::ptrdiff_t>(samples),
                            [](double value) { return IsAudibleFloat(value); });
        }
        return read;
    }

    SndfileHandle file_;
    sf_count_t frames_;
    bool floatSamples_ = false;
    bool heldSound_ = false;
    std::vector<double> wide_;
};

}  // namespace

std::unique_ptr<Decoder> OpenSndfileDecoder(const std::string& utf8Path) {
    SF_INFO info{};
    SndfileHandle file(OpenForReading(utf8Path, &info));
    if (!file || info.channels <= 0 || info.samplerate <= 0) {
        return nullptr;
    }
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        return nullptr;
    }
    return std::make_unique<SndfileDecoder>(std::move(file), info);
}

}  // namespace stadivox::audio
