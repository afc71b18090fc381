#include "audio/parallel_mpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/mpeg_stream.h"
#include "audio_corpus.h"
#include "case_name.h"
#include "decode_all.h"
#include "temp_folder.h"
#include "wav_file.h"

namespace stadivox::audio {
namespace {

using test::CorpusFile;
using test::DecodeAll;

std::string Sequentially(const std::string& file) {
    const auto decoder = OpenDecoder(file);
    EXPECT_NE(decoder, nullptr) << file;
    return decoder ? DecodeAll(*decoder) : std::string();
}

// Decoded in pieces cut as told; whether the pieces were used (or the one decoder).
struct InPieces {
    std::string data;
    bool piecesUsed = false;
};

InPieces DecodedInPieces(const std::string& file, const PieceCuts& cuts) {
    auto sequential = OpenDecoder(file);
    const Decoder* one = sequential.get();
    const auto decoder = DecodeOnAllCores(file, std::move(sequential), cuts);
    if (!decoder) {
        ADD_FAILURE() << file;
        return {};
    }
    return {DecodeAll(*decoder), decoder.get() != one};
}

// The first place two decodings differ, for a message a person can follow.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    const auto at = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size()) +
           ", first difference at byte " + std::to_string(at.first - expected.begin());
}

struct StreamCase {
    const char* name;
    const char* file;
    bool piecesApply;  // false where only the one decoder can be exact
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.file;
}

class PiecesTest : public testing::TestWithParam<StreamCase> {};

// Every chunking and many random split points give the bytes of one sequential decoding.
TEST_P(PiecesTest, GiveTheBytesOfOneDecoder) {
    const StreamCase& c = GetParam();
    const std::string file = CorpusFile(c.file);
    const std::string expected = Sequentially(file);
    ASSERT_FALSE(expected.empty());

    std::vector<PieceCuts> chunkings;
    for (const std::int64_t every : {8, 16, 24, 40, 64, 128}) {
        chunkings.push_back(PieceCuts{every, {}});
    }
    std::mt19937 random(20261215);
    for (int round = 0; round < 6; ++round) {
        // Split points anywhere on the grid of both MPEG versions, 8 frames at least apart.
        PieceCuts cuts{256, {}};
        for (std::int64_t start = 0;;) {
            start += 8 * std::uniform_int_distribution<std::int64_t>(1, 30)(random);
            if (start > 2000) {
                break;
            }
            cuts.handleStarts.push_back(start);
        }
        chunkings.push_back(cuts);
    }
    for (const PieceCuts& cuts : chunkings) {
        const InPieces decoded = DecodedInPieces(file, cuts);
        EXPECT_EQ(decoded.piecesUsed, c.piecesApply)
            << "every " << cuts.every << ", " << cuts.handleStarts.size() << " split points";
        ASSERT_TRUE(decoded.data == expected)
            << FirstDifference(expected, decoded.data) << " (every " << cuts.every << ", "
            << cuts.handleStarts.size() << " split points)";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, PiecesTest,
    testing::Values(StreamCase{"Mpeg1Mono32k", "pieces-32k-mono.mp3", true},
                    StreamCase{"Mpeg1Crc", "pieces-crc.mp3", true},
                    StreamCase{"VbrWithLameData", "pieces-vbr.mp3", true},
                    StreamCase{"Mpeg2Stereo", "pieces-mpeg2-stereo.mp3", true},
                    StreamCase{"Mpeg2MonoCrc", "pieces-mpeg2-mono-crc.mp3", true},
                    StreamCase{"Mpeg25Stereo", "pieces-mpeg25-stereo.mp3", true},
                    StreamCase{"Mpeg25Mono", "pieces-mpeg25-mono.mp3", true},
                    StreamCase{"Id3v2AndId3v1Tags", "pieces-tagged.mp3", true},
                    StreamCase{"LargeDelayAndPadding", "pieces-large-delay.mp3", true},
                    StreamCase{"XingWithoutLameData", "pieces-xing-without-lame.mp3", true},
                    StreamCase{"Truncated", "pieces-truncated.mp3", true},
                    StreamCase{"TwoStreamsGlued", "pieces-glued.mp3", true},
                    // Five frames skipped unread before the first decoded one.
                    StreamCase{"Mpeg2DelayPastFourFrames", "pieces-mpeg2-large-delay.mp3", false},
                    StreamCase{"JunkBetweenFrames", "pieces-junk.mp3", false},
                    StreamCase{"LayerII", "layer2-named.mp3", false}),
    test::CaseName());

// The default cutting, as an install decodes: the file written is mpg123's, byte for byte.
TEST(Pieces, ByDefaultGiveWhatMpg123Writes) {
    for (const char* name : {"pieces-vbr", "pieces-mpeg2-stereo", "pieces-glued"}) {
        const auto decoder =
            OpenDecoder(CorpusFile(std::string(name) + ".mp3"), DecodingThreads::FreeCores);
        ASSERT_NE(decoder, nullptr) << name;
        const test::WavFile reference = test::ParseWav(
            test::ReadBytes(PathFromUtf8(CorpusFile(std::string(name) + ".ref.wav"))));
        const std::string decoded = DecodeAll(*decoder);
        EXPECT_TRUE(decoded == reference.data)
            << name << ": " << FirstDifference(reference.data, decoded);
    }
}

TEST(GaplessTrim, KeepsWhatLibmpg123Keeps) {
    // 100 frames of 1152 samples, encoder delay 576 and padding 1000: kept are the samples from
    // 576 + 529 to 100 x 1152 - 1000 + 529; frames past the count pass whole.
    const GaplessTrim trim(InfoFrame{100, true, 576, 1000}, 1152);
    const struct {
        std::int64_t frame;
        int from, to;
    } cases[] = {{0, 1105, 1152}, {1, 0, 1152}, {98, 0, 1152}, {99, 0, 681}, {100, 0, 1152}};
    for (const auto& c : cases) {
        const GaplessTrim::Window window = trim.KeptSamples(c.frame);
        EXPECT_EQ(window.from, c.from) << c.frame;
        EXPECT_EQ(window.to, c.to) << c.frame;
    }
    // Without a frame count nothing is cut; with a count but no LAME data, the decoder's delay.
    EXPECT_EQ(GaplessTrim(InfoFrame{0, true, 576, 1000}, 1152).KeptSamples(0).from, 0);
    EXPECT_EQ(GaplessTrim(InfoFrame{100, false, 0, 0}, 1152).KeptSamples(0).from, 529);
    EXPECT_EQ(GaplessTrim(InfoFrame{100, false, 0, 0}, 1152).KeptSamples(99).to, 1152);
    // A delay reaching past four frames starts decoding later than the first frame.
    EXPECT_EQ(GaplessTrim(InfoFrame{100, true, 3000, 0}, 576).FirstDecodedFrame(), 2);
}

}  // namespace
}  // namespace stadivox::audio

namespace stadivox::audio {
namespace {

// Where the handles start: on the synthesis filter's grid, apart by a grid step at least, and
// leaving every piece a frame of its own; the pieces then cover every frame once.
TEST(PiecePlan, HandlesStartOnTheGridAndThePiecesCoverEveryFrameOnce) {
    struct Case {
        const char* name;
        bool mpeg1;
        std::int64_t frames;
        PieceCuts cuts;
        std::vector<std::int64_t> starts;
    };
    const Case cases[] = {
        {"EveryMpeg1", true, 1000, {256, {}}, {256, 512, 768}},
        {"EveryStopsBeforeTheEnd", true, 771, {256, {}}, {256, 512, 768}},
        {"LastHandleNeedsAFrame", true, 770, {256, {}}, {256, 512}},
        {"OffTheMpeg1Grid", true, 1000, {256, {0, 6, 8, 10, 12, 14, 16, 999}}, {8, 12, 16}},
        {"OffTheMpeg2Grid", false, 1000, {256, {4, 8, 12, 16, 20, 24}}, {8, 16, 24}},
        {"NoneFit", true, 3, {256, {}}, {}},
    };
    for (const Case& c : cases) {
        MpegStreamLayout layout;
        layout.audioFrames = c.frames;
        layout.firstHeader.bits = (c.mpeg1 ? 3u : 2u) << 19;
        const MpegPiecePlan plan(layout, c.cuts);
        EXPECT_EQ(plan.HandleStarts(), c.starts) << c.name;
        ASSERT_EQ(plan.PieceCount(), 1 + std::ssize(c.starts)) << c.name;
        std::int64_t next = 0;
        for (std::int64_t i = 0; i < plan.PieceCount(); ++i) {
            const PieceFrames piece = plan.Piece(i);
            EXPECT_EQ(piece.first, next) << c.name << " piece " << i;
            EXPECT_GT(piece.count, 0) << c.name << " piece " << i;
            EXPECT_EQ(piece.dropped, i == 0 ? 0 : 1 + plan.PrimingFrames()) << c.name;
            next = piece.first + piece.count;
        }
        EXPECT_EQ(next, c.frames) << c.name;
    }
}

}  // namespace
}  // namespace stadivox::audio
