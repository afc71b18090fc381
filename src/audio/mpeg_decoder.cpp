// MPEG audio (layers I to III, MPEG-1, 2 and 2.5) through libmpg123 with its default
// parameters: ID3 tags skipped, Xing/LAME gapless trimming, resync over damaged frames. Its
// signed 16-bit output then equals, byte for byte, what `mpg123 -w` writes.
#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/mpg123_support.h"
#include "core/file_system.h"

namespace stadivox::audio {
namespace {

// The file read through a 64 KiB buffer: libmpg123's own reader asks the system for every frame
// header and frame body separately, some 140,000 reads for half an hour of audio.
constexpr std::size_t kReadBufferSize = 1 << 16;

std::FILE* OpenBuffered(const std::string& utf8Path) {
#ifdef _WIN32
    std::FILE* file = _wfopen(PathFromUtf8(utf8Path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(utf8Path.c_str(), "rb");
#endif
    if (file != nullptr) {
        std::setvbuf(file, nullptr, _IOFBF, kReadBufferSize);
    }
    return file;
}

mpg123_ssize_t ReadBuffered(void* handle, void* buffer, std::size_t size) {
    auto* file = static_cast<std::FILE*>(handle);
    const std::size_t count = std::fread(buffer, 1, size, file);
    if (count == 0 && std::ferror(file) != 0) {
        return -1;
    }
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekBuffered(void* handle, off_t offset, int whence) {
    auto* file = static_cast<std::FILE*>(handle);
#ifdef _WIN32
    if (_fseeki64(file, offset, whence) != 0) {
        return -1;
    }
    return static_cast<off_t>(_ftelli64(file));
#else
    if (fseeko(file, offset, whence) != 0) {
        return -1;
    }
    return ftello(file);
#endif
}

void CloseBuffered(void* handle) {
    std::fclose(static_cast<std::FILE*>(handle));
}

class MpegDecoder final : public Decoder {
public:
    explicit MpegDecoder(Mpg123Handle handle) : handle_(std::move(handle)) {}

    // Decodes the first audio, so that a file is accepted only when it really holds some.
    bool Start() {
        if (!ReadFormat(format_)) {
            return false;
        }
        pending_.resize(kFirstReadSize);
        for (;;) {
            std::size_t done = 0;
            const int result = mpg123_read(handle_.get(), pending_.data(), pending_.size(), &done);
            if (done > 0) {
                pending_.resize(done);
                finished_ =
                    result == MPG123_DONE || (result == MPG123_NEW_FORMAT && !KeepsFormat());
                return true;
            }
            // Before any audio came out, the first frame that decodes sets the format.
            if (result == MPG123_NEW_FORMAT) {
                if (!ReadFormat(format_)) {
                    return false;
                }
            } else if (result != MPG123_OK) {
                return false;
            }
        }
    }

    std::int64_t Read(char* buffer, std::size_t size) override {
        std::size_t filled = 0;
        if (pendingOffset_ < pending_.size()) {
            filled = std::min(size, pending_.size() - pendingOffset_);
            std::memcpy(buffer, pending_.data() + pendingOffset_, filled);
            pendingOffset_ += filled;
        }
        while (filled < size && !finished_) {
            std::size_t done = 0;
            const int result =
                mpg123_read(handle_.get(), reinterpret_cast<unsigned char*>(buffer) + filled,
                            size - filled, &done);
            filled += done;
            if (result == MPG123_DONE) {
                finished_ = true;
            } else if (result == MPG123_NEW_FORMAT) {
                // A stream that changes its rate or channels part-way (damaged, or files joined)
                // ends there: what follows would be taken for frames of the first format, and
                // a WAV file has one format.
                finished_ = !KeepsFormat();
            } else if (result != MPG123_OK) {
                finished_ = true;
                failed_ = true;
            }
        }
        if (filled == 0 && failed_) {
            return kReadError;
        }
        return static_cast<std::int64_t>(filled);
    }

    std::int64_t LengthInBytes() override {
        return BytesOfFrames(mpg123_length(handle_.get()), format_.BytesPerFrame());
    }

private:
    static constexpr std::size_t kFirstReadSize = 4608;

    bool ReadFormat(DecodedFormat& format) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK ||
            encoding != MPG123_ENC_SIGNED_16) {
            return false;
        }
        format = {static_cast<int>(rate), channels, false};
        return true;
    }

    // Whether the format libmpg123 now gives is the one the audio so far came in.
    bool KeepsFormat() {
        DecodedFormat now;
        return ReadFormat(now) && now.rate == format_.rate && now.channels == format_.channels;
    }

    Mpg123Handle handle_;
    std::vector<unsigned char> pending_;
    std::size_t pendingOffset_ = 0;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<Decoder> OpenMpegDecoder(const std::string& utf8Path) {
    if (!InitialiseMpg123Once()) {
        return nullptr;
    }
    Mpg123Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle || !PinSigned16Output(handle.get())) {
        return nullptr;
    }
    // Quiet: a damaged file is the caller's business, not something to print. ID3v2 tags are
    // skipped unread: nothing here uses them, and libmpg123 1.31 built for Windows loops for ever
    // in its parser on some tags (a long comment after a large padding, as lame writes it).
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
    if (mpg123_replace_reader_handle(handle.get(), ReadBuffered, SeekBuffered, CloseBuffered) !=
        MPG123_OK) {
        return nullptr;
    }
    std::FILE* file = OpenBuffered(utf8Path);
    if (file == nullptr) {
        return nullptr;
    }
    // From here on the handle owns the file and closes it through CloseBuffered.
    if (mpg123_open_handle(handle.get(), file) != MPG123_OK) {
        return nullptr;
    }
    auto decoder = std::make_unique<MpegDecoder>(std::move(handle));
    if (!decoder->Start()) {
        return nullptr;
    }
    return decoder;
}

}  // namespace stadivox::audio
