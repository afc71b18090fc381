// The waveform both shells draw: each pixel column holds the quietest and the loudest sample of
// the frames it stands for, over every channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "audio/waveform.h"
#include "audio_corpus.h"
#include "case_name.h"

namespace stadivox::audio {

void PrintTo(const WaveformColumn& column, std::ostream* out) {
    *out << '{' << column.low << ", " << column.high << '}';
}

namespace {

struct WaveformCase {
    const char* name;
    int channels;
    std::vector<std::int16_t> samples;
    std::size_t width;
    std::vector<WaveformColumn> columns;
};

class Waveform : public testing::TestWithParam<WaveformCase> {};

TEST_P(Waveform, ColumnsHoldTheirFramesExtremes) {
    const WaveformCase& row = GetParam();
    const PcmSound sound{8000, row.channels, row.samples};
    EXPECT_EQ(WaveformColumns(SoundOutline::Of(sound), row.width), row.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Waveform,
    testing::Values(
        WaveformCase{"TwoFramesAColumn",
                     1,
                     {0, 1, -2, 3, -4, 5, -6, 7},
                     4,
                     {{0, 1}, {-2, 3}, {-4, 5}, {-6, 7}}},
        WaveformCase{"EveryChannelCounts", 2, {5, -9, 1, 2, 8, 0, -3, 3}, 2, {{-9, 5}, {-3, 8}}},
        WaveformCase{"FramesFewerThanColumns", 1, {-1, 4}, 4, {{-1, -1}, {-1, -1}, {4, 4}, {4, 4}}},
        WaveformCase{"UnevenShares", 1, {1, 2, 3, 4, 5}, 2, {{1, 2}, {3, 5}}},
        WaveformCase{"NoSound", 2, {}, 4, {}}, WaveformCase{"NoWidth", 1, {1, 2}, 0, {}}),
    test::CaseName());

TEST(Waveform, LengthIsFramesOverTheRate) {
    EXPECT_EQ(
        SoundLength(SoundOutline::Of(PcmSound{8000, 2, std::vector<std::int16_t>(8000 * 2 * 3)})),
        3.0);
    EXPECT_EQ(SoundLength(SoundOutline::Of(PcmSound{})), 0.0);
}

// Past twice the most runs, runs of two frames stand for the sound, so a recording of hours is
// outlined in a few megabytes; a single loud frame still shows in its column and no other.
TEST(Waveform, ALongSoundIsOutlinedInRunsThatStillShowEveryPeak) {
    constexpr std::size_t kFrames = 2 * SoundOutline::kMostRuns + 3;
    constexpr std::size_t kWidth = 100;
    PcmSound sound{8000, 1, std::vector<std::int16_t>(kFrames, 0)};
    sound.samples[10] = -1000;
    sound.samples[400000] = 1000;
    const SoundOutline outline = SoundOutline::Of(sound);
    EXPECT_EQ(outline.Frames(), kFrames);
    EXPECT_EQ(outline.RunFrames(), 2u);
    EXPECT_EQ(outline.runs().size(), SoundOutline::kMostRuns + 2);
    const std::vector<WaveformColumn> columns = WaveformColumns(outline, kWidth);
    ASSERT_EQ(columns.size(), kWidth);
    for (std::size_t x = 0; x < kWidth; ++x) {
        const bool dip = x == 0;
        const bool peak = x == 400000 * kWidth / kFrames;
        EXPECT_EQ(columns[x], (WaveformColumn{static_cast<std::int16_t>(dip ? -1000 : 0),
                                              static_cast<std::int16_t>(peak ? 1000 : 0)}))
            << "column " << x;
    }
}

// A file outlined as it is decoded draws as its whole sound read would: WAV, MP3 on the free
// cores, 8-bit widened on the way.
class OutlineOfAFile : public testing::TestWithParam<const char*> {};

TEST_P(OutlineOfAFile, DrawsAsTheWholeSound) {
    const std::string path = test::CorpusFile(GetParam());
    const auto outline = ReadSoundOutline(path);
    const auto sound = ReadPcmSound(path);
    ASSERT_TRUE(outline.has_value()) << outline.error();
    ASSERT_TRUE(sound.has_value()) << sound.error();
    EXPECT_EQ(outline->Frames(), sound->Frames());
    EXPECT_EQ(outline->rate(), sound->rate);
    EXPECT_EQ(WaveformColumns(*outline, 640), WaveformColumns(SoundOutline::Of(*sound), 640));
}

INSTANTIATE_TEST_SUITE_P(Corpus, OutlineOfAFile,
                         testing::Values("long44k.wav", "pieces-vbr.mp3", "pcm-u8.wav"));

TEST(Waveform, AFileThatCannotBeDecodedHasNoOutline) {
    EXPECT_FALSE(ReadSoundOutline(test::CorpusFile("missing.mp3")).has_value());
}

}  // namespace
}  // namespace stadivox::audio
