#include "audio/decoding_self_test.h"

#include <algorithm>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/other_containers.h"
#include "audio/parallel_mpeg_decoder.h"

namespace stadivox::audio {
namespace {

// Fills the whole block unless the audio ends; false on a decoding error.
bool ReadBlock(Decoder& decoder, std::vector<char>& block, std::size_t& size) {
    size = 0;
    while (size < block.size()) {
        const std::int64_t count = decoder.Read(block.data() + size, block.size() - size);
        if (count == Decoder::kReadError) {
            return false;
        }
        if (count == 0) {
            break;
        }
        size += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

SelfTestResult CompareDecodings(const std::string& utf8Path) {
    auto one = OpenDecoder(utf8Path);
    auto forPieces = OpenDecoder(utf8Path);
    if (!one || !forPieces) {
        return {};
    }
    if (!StartsAsMpegAudio(ReadSourceHead(utf8Path)) &&
        (OpenFfmpegDecoder(utf8Path) || OpenSndfileDecoder(utf8Path))) {
        return {SelfTestResult::Outcome::NotMpeg, 0};
    }
    const Decoder* plain = forPieces.get();
    // Short pieces: many more places where a piece starts than an install has.
    const auto pieces = DecodeOnAllCores(utf8Path, std::move(forPieces), PieceCuts{16, {}});
    if (pieces.get() == plain) {
        return {SelfTestResult::Outcome::OneDecoderOnly, 0};
    }
    std::vector<char> expected(1 << 16);
    std::vector<char> actual(1 << 16);
    std::int64_t compared = 0;
    for (;;) {
        std::size_t expectedSize = 0;
        std::size_t actualSize = 0;
        if (!ReadBlock(*one, expected, expectedSize) || !ReadBlock(*pieces, actual, actualSize)) {
            return {SelfTestResult::Outcome::Unreadable, compared};
        }
        const std::size_t common = std::min(expectedSize, actualSize);
        const auto at =
            std::mismatch(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(common),
                          actual.begin());
        const auto same = static_cast<std::size_t>(at.first - expected.begin());
        if (same < common || expectedSize != actualSize) {
            return {SelfTestResult::Outcome::Differs, compared + static_cast<std::int64_t>(same)};
        }
        compared += static_cast<std::int64_t>(common);
        if (expectedSize == 0) {
            return {SelfTestResult::Outcome::SameBytes, compared};
        }
    }
}

}  // namespace stadivox::audio
