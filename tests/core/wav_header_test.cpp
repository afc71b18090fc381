#include "core/wav_header.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace stadivox {
namespace {

std::string Bytes(const WavHeader& header) {
    return std::string(header.data(), header.size());
}

TEST(WavHeader, StereoAt44100) {
    EXPECT_EQ(Bytes(MakeWavHeader(2, 44100, 16)),
              std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0"
                          "\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0data\0\0\0\0",
                          44));
}

TEST(WavHeader, MonoAt22050AndEightBit) {
    const std::string mono = Bytes(MakeWavHeader(1, 22050, 16));
    EXPECT_EQ(mono.substr(22, 14), std::string("\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 14));
    const std::string eightBit = Bytes(MakeWavHeader(2, 8000, 8));
    EXPECT_EQ(eightBit.substr(22, 14),
              std::string("\x02\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x08\0", 14));
}

TEST(WavHeader, SizesFitThirtyTwoBitsOrFail) {
    const auto bare = SizesForFile(44);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->riffSize, 36u);
    EXPECT_EQ(bare->dataSize, 0u);

    const auto largest = SizesForFile(0xFFFFFFFFull + 8);
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->riffSize, 0xFFFFFFFFu);
    EXPECT_EQ(largest->dataSize, 0xFFFFFFFFu - 36);
    EXPECT_FALSE(SizesForFile(0xFFFFFFFFull + 9));
    EXPECT_FALSE(SizesForFile(6'000'000'000ull));
}

TEST(WavHeader, ProgressPercentTruncates) {
    EXPECT_EQ(ProgressPercent(9999, 10000), 99);
    EXPECT_EQ(ProgressPercent(10000, 10000), 100);
    EXPECT_EQ(ProgressPercent(0, 10000), 0);
    EXPECT_EQ(ProgressPercent(15000, 10000), 150) << "a short length passes 100";
    EXPECT_EQ(ProgressPercent(5000, 0), 0);
    EXPECT_EQ(ProgressPercent(5000, -1), 0) << "an unknown length";
    EXPECT_EQ(ProgressPercent(4'000'000'000'000, 1), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace stadivox
