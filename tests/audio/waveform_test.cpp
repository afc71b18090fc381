// The waveform both shells draw: each pixel column holds the quietest and the loudest sample of
// the frames it stands for, over every channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "audio/waveform.h"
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
    EXPECT_EQ(WaveformColumns(sound, row.width), row.columns);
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
    EXPECT_EQ(SoundLength(PcmSound{8000, 2, std::vector<std::int16_t>(8000 * 2 * 3)}), 3.0);
    EXPECT_EQ(SoundLength(PcmSound{}), 0.0);
}

}  // namespace
}  // namespace stadivox::audio
