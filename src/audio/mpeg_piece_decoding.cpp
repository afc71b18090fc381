#include "audio/mpeg_piece_decoding.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "audio/mpg123_support.h"

namespace stadivox::audio {
namespace {

struct MemoryStream {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, std::size_t size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const std::size_t count = std::min(size, stream->size - stream->position);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(handle);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<std::int64_t>(stream->position);
    } else if (whence == SEEK_END) {
        base = static_cast<std::int64_t>(stream->size);
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(stream->size)) {
        return -1;
    }
    stream->position = static_cast<std::size_t>(target);
    return static_cast<off_t>(target);
}

mpg123_handle* OpenPieceHandle(MemoryStream* stream) {
    Mpg123Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle || !PinSigned16Output(handle.get()) ||
        mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0) !=
            MPG123_OK ||
        mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0) != MPG123_OK ||
        mpg123_replace_reader_handle(handle.get(), ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), stream) != MPG123_OK) {
        return nullptr;
    }
    return handle.release();
}

bool DecodeInput(MpegPiece& piece, const DecodedFormat& format, std::size_t frameBytes) {
    const std::size_t expected =
        static_cast<std::size_t>(piece.frames.dropped + piece.frames.count) * frameBytes;
    piece.output.resize(expected + frameBytes);
    MemoryStream stream{piece.input.data(), piece.input.size(), 0};
    Mpg123Handle handle(OpenPieceHandle(&stream));
    if (!handle) {
        return false;
    }
    std::size_t filled = 0;
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(
            handle.get(), reinterpret_cast<unsigned char*>(piece.output.data()) + filled,
            piece.output.size() - filled, &done);
        filled += done;
        if (result == MPG123_DONE) {
            break;
        }
        if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) || filled == piece.output.size()) {
            return false;
        }
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(handle.get(), &rate, &channels, &encoding);
    return filled == expected && rate == format.rate && channels == format.channels;
}

// libmpg123 gives a frame it cannot dequantize (damaged side information, say) as silence
// without running its synthesis filter, so every later frame is filtered at another phase than
// a handle started on the grid assumes, and a sample may round otherwise. Such a frame is
// exactly silent; a decoded one almost never is, so any exactly silent frame of the piece's own
// hands the file to the one decoder.
bool HoldsAnExactlySilentFrame(const MpegPiece& piece, std::size_t frameBytes) {
    for (std::int64_t i = 0; i < piece.frames.count; ++i) {
        const auto frame = piece.output.begin() +
                           static_cast<std::ptrdiff_t>(
                               static_cast<std::size_t>(piece.frames.dropped + i) * frameBytes);
        if (std::all_of(frame, frame + static_cast<std::ptrdiff_t>(frameBytes),
                        [](char byte) { return byte == 0; })) {
            return true;
        }
    }
    return false;
}

// Drops the priming frames' samples and keeps of each frame what gapless decoding keeps.
void Trim(MpegPiece& piece, const GaplessTrim& trim, std::size_t frameBytes,
          std::size_t sampleBytes) {
    std::size_t kept = 0;
    for (std::int64_t i = 0; i < piece.frames.count; ++i) {
        const GaplessTrim::Window window = trim.KeptSamples(piece.frames.first + i);
        const std::size_t from = static_cast<std::size_t>(piece.frames.dropped + i) * frameBytes +
                                 static_cast<std::size_t>(window.from) * sampleBytes;
        const std::size_t count = static_cast<std::size_t>(window.to - window.from) * sampleBytes;
        if (from != kept && count > 0) {
            std::memmove(piece.output.data() + kept, piece.output.data() + from, count);
        }
        kept += count;
    }
    piece.outputSize = kept;
}

}  // namespace

bool DecodeMpegPiece(MpegPiece& piece, const DecodedFormat& format, const GaplessTrim& trim,
                     int samplesPerFrame) noexcept {
    try {
        const auto sampleBytes = static_cast<std::size_t>(format.BytesPerFrame());
        const auto frameBytes = static_cast<std::size_t>(samplesPerFrame) * sampleBytes;
        if (!DecodeInput(piece, format, frameBytes) ||
            HoldsAnExactlySilentFrame(piece, frameBytes)) {
            return false;
        }
        Trim(piece, trim, frameBytes, sampleBytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace stadivox::audio
