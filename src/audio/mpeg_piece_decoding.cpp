#include "audio/mpeg_piece_decoding.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <span>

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

// Whether a frame's side information codes no sound at all, as encoders write digital silence:
// in every granule and channel no bits of scalefactors or Huffman data, no scalefactor lengths
// and no window switching. libmpg123 cannot fail on such a frame.
bool CodesNothing(std::span<const unsigned char> frame, const Layer3Header& header) {
    const auto side = frame.subspan(static_cast<std::size_t>(header.SideInfoOffset()),
                                    static_cast<std::size_t>(header.SideInfoBytes()));
    std::size_t at = 0;
    const auto read = [&](int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at) {
            value = (value << 1) | ((side[at / 8] >> (7 - at % 8)) & 1U);
        }
        return value;
    };
    const bool mpeg1 = header.Mpeg1();
    const int channels = header.Channels();
    read(mpeg1 ? 9 : 8);                               // where the main data begins
    read(mpeg1 ? (channels == 1 ? 5 : 3) : channels);  // private bits
    if (mpeg1) {
        read(4 * channels);  // which scalefactors the second granule shares
    }
    for (int granule = 0; granule < (mpeg1 ? 2 : 1); ++granule) {
        for (int channel = 0; channel < channels; ++channel) {
            const std::uint32_t dataBits = read(12);
            const std::uint32_t bigValues = read(9);
            read(8);  // the global gain
            const std::uint32_t scalefactorLengths = read(mpeg1 ? 4 : 9);
            const std::uint32_t windowSwitching = read(1);
            read(22 + (mpeg1 ? 3 : 2));  // tables, regions or block type, and three flags
            if (dataBits != 0 || bigValues != 0 || scalefactorLengths != 0 ||
                windowSwitching != 0) {
                return false;
            }
        }
    }
    return true;
}

// libmpg123 gives a frame it cannot dequantize (damaged side information, say) as silence
// without running its synthesis filter, so every later frame is filtered at another phase than
// a handle started on the grid assumes, and a sample may round otherwise. Whether the piece's
// own frames hold such a silence: an exactly silent frame whose side information codes
// something, or frames that cannot be told.
bool MayHoldAFrameLeftUnfiltered(const MpegPiece& piece, std::size_t frameBytes) {
    std::size_t offset = 0;
    for (std::int64_t i = 0; i < piece.frames.dropped + piece.frames.count; ++i) {
        const auto header = offset + 4 <= piece.input.size()
                                ? ParseLayer3Header(piece.input.data() + offset)
                                : std::nullopt;
        if (!header ||
            offset + static_cast<std::size_t>(header->FrameBytes()) > piece.input.size()) {
            return true;
        }
        const std::span<const unsigned char> frame(piece.input.data() + offset,
                                                   static_cast<std::size_t>(header->FrameBytes()));
        offset += frame.size();
        if (i < piece.frames.dropped) {
            continue;
        }
        const auto samples = piece.output.begin() +
                             static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * frameBytes);
        if (std::all_of(samples, samples + static_cast<std::ptrdiff_t>(frameBytes),
                        [](char byte) { return byte == 0; }) &&
            !CodesNothing(frame, *header)) {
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
            MayHoldAFrameLeftUnfiltered(piece, frameBytes)) {
            return false;
        }
        Trim(piece, trim, frameBytes, sampleBytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace stadivox::audio
