// Cutting, fading and levelling a chant, on sounds made here and measured with the real meter.
#include "audio/chant_shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "audio/loudness.h"
#include "case_name.h"

namespace stadivox::audio {
namespace {

// A sine of `seconds` at `amplitude` (of full scale), the same in every channel.
PcmSound Sine(double seconds, double amplitude, int channels = 2, int rate = 44100) {
    PcmSound sound{rate, channels, {}};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double value =
            amplitude * std::sin(2 * std::numbers::pi * 997 * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            sound.samples.push_back(static_cast<std::int16_t>(std::lround(value * 32767)));
        }
    }
    return sound;
}

TEST(ChantShaping, CutsToTheSampleAndFadesFromAndToSilence) {
    PcmSound sound = Sine(3, 0.5);
    ChantShape shape;
    shape.start = 0.5;
    shape.end = 2.25;
    shape.fadeIn = 0.1;
    shape.fadeOut = 0.25;
    const PcmSound before = sound;
    ASSERT_TRUE(ShapeChant(sound, shape).has_value());
    EXPECT_EQ(sound.Frames(), 77175u) << "1.75 s at 44.1 kHz";
    EXPECT_EQ(sound.samples[0], 0) << "a fade in starts from silence";
    EXPECT_EQ(sound.samples[sound.samples.size() - 1], 0) << "a fade out ends in silence";
    // Between the fades the samples are the source's from 0.5 s on, untouched.
    const std::size_t middle = 44100;
    EXPECT_EQ(sound.samples[middle * 2], before.samples[(22050 + middle) * 2]);
    // The fade in rises: a quarter of the way in, about a quarter of the level.
    const std::size_t quarter = 1102;
    EXPECT_NEAR(std::abs(sound.samples[quarter * 2]),
                std::abs(before.samples[(22050 + quarter) * 2]) * 0.25, 40);
}

TEST(ChantShaping, LevelsToTheTargetLoudness) {
    for (const double target : {-30.0, -23.0, -16.0}) {
        PcmSound sound = Sine(4, 0.05);
        ChantShape shape;
        shape.loudness = target;
        const auto report = ShapeChant(sound, shape);
        ASSERT_TRUE(report.has_value()) << report.error();
        ASSERT_TRUE(report->after.integrated.has_value());
        EXPECT_NEAR(*report->after.integrated, target, 0.1);
        EXPECT_FALSE(report->heldByPeak);
        const auto measured = MeasureLoudness(sound);
        ASSERT_TRUE(measured && measured->integrated);
        EXPECT_NEAR(*measured->integrated, target, 0.1) << "the sound itself changed";
    }
}

// A chant that would pass -1 dBTP at the target stays quieter, and says so.
TEST(ChantShaping, TruePeakNeverPassesTheCeiling) {
    // A sine's loudness in LUFS is about its peak in dBFS: -6 here, so -0.5 would put its peak at
    // -0.5 dBTP.
    PcmSound sound = Sine(4, 0.5);
    ChantShape shape;
    shape.loudness = -0.5;
    const auto report = ShapeChant(sound, shape);
    ASSERT_TRUE(report.has_value()) << report.error();
    EXPECT_TRUE(report->heldByPeak);
    ASSERT_TRUE(report->after.truePeak.has_value());
    EXPECT_LE(*report->after.truePeak, kTruePeakCeiling + 0.05);
    EXPECT_LT(*report->after.integrated, -0.9);
}

struct RefusedCase {
    const char* name;
    std::optional<double> start;
    std::optional<double> end;
    double fadeIn;
    std::optional<double> loudness;
    bool silent;
};

class RefusedShape : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedShape, LeavesTheSoundAsItWas) {
    const RefusedCase& refused = GetParam();
    PcmSound sound = refused.silent ? Sine(2, 0) : Sine(2, 0.3);
    const PcmSound before = sound;
    ChantShape shape;
    shape.start = refused.start;
    shape.end = refused.end;
    shape.fadeIn = refused.fadeIn;
    shape.loudness = refused.loudness;
    EXPECT_FALSE(ShapeChant(sound, shape).has_value());
    EXPECT_EQ(sound.samples, before.samples);
}

constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedShape,
    testing::Values(RefusedCase{"StartPastTheEnd", 2.5, kNone, 0, kNone, false},
                    RefusedCase{"EndPastTheEnd", kNone, 3.0, 0, kNone, false},
                    RefusedCase{"EndBeforeStart", 1.5, 1.0, 0, kNone, false},
                    RefusedCase{"NegativeStart", -1.0, kNone, 0, kNone, false},
                    RefusedCase{"FadeLongerThanTheChant", 1.0, kNone, 1.5, kNone, false},
                    RefusedCase{"LevellingSilence", kNone, kNone, 0, -16.0, true}),
    test::CaseName());

TEST(Loudness, MedianOfTheGamesChants) {
    EXPECT_FALSE(MedianLoudness({}).has_value());
    EXPECT_EQ(MedianLoudness({-20, -10, -30}), -20);
    EXPECT_EQ(MedianLoudness({-20, -10, -30, -40}), -25);
}

}  // namespace
}  // namespace stadivox::audio
