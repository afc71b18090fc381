// Cutting, fading and levelling a chant, on sounds made here and measured with the real meter.
#include "audio/chant_shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "audio/loudness.h"
#include "audio/shape_to_wav.h"
#include "audio_corpus.h"
#include "case_name.h"
#include "temp_folder.h"
#include "wav_file.h"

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

// Sounds made here at loudnesses from about -45 to -8 LUFS, written as WAV files, go through the
// real decoder into a chant at -16 LUFS; one made mostly of full-scale clicks can only reach the
// true peak ceiling.
struct LevelledCase {
    const char* name;
    double amplitude;  // of the sine, of full scale
    int channels;
    int rate;
    bool clicks;  // a full-scale click every second over the quiet sine
};

PcmSound Made(const LevelledCase& row) {
    PcmSound sound = Sine(6, row.amplitude, row.channels, row.rate);
    if (row.clicks) {
        for (std::size_t frame = 0; frame < sound.Frames();
             frame += static_cast<std::size_t>(row.rate)) {
            for (std::size_t c = 0; c < static_cast<std::size_t>(row.channels); ++c) {
                sound.samples[frame * static_cast<std::size_t>(row.channels) + c] = 32767;
            }
        }
    }
    return sound;
}

class LevelledFromAFile : public testing::TestWithParam<LevelledCase> {};

TEST_P(LevelledFromAFile, EndsAtTheTargetOrAtTheCeiling) {
    const LevelledCase& row = GetParam();
    test::TempFolder folder;
    ASSERT_TRUE(WritePcmSound(Made(row), folder / "source.wav").has_value());
    ChantShape shape;
    shape.loudness = -16;
    const auto report =
        ShapeToWav(Utf8FromPath(folder / "source.wav"), shape, Utf8FromPath(folder / "chant.wav"));
    ASSERT_TRUE(report.has_value()) << report.error().text;
    const auto chant = ReadPcmSound(Utf8FromPath(folder / "chant.wav"));
    ASSERT_TRUE(chant.has_value()) << chant.error();
    EXPECT_EQ(chant->channels, row.channels);
    EXPECT_EQ(chant->rate, row.rate);
    const auto measured = MeasureLoudness(*chant);
    ASSERT_TRUE(measured && measured->integrated && measured->truePeak);
    EXPECT_EQ(report->heldByPeak, row.clicks);
    if (row.clicks) {
        EXPECT_NEAR(*measured->truePeak, kTruePeakCeiling, 0.1);
        EXPECT_LT(*measured->integrated, -16.5);
    } else {
        EXPECT_NEAR(*measured->integrated, -16, 0.5);
        EXPECT_LE(*measured->truePeak, kTruePeakCeiling + 0.05);
    }
    EXPECT_NEAR(*measured->integrated, *report->after.integrated, 0.05) << "the report is true";
}

INSTANTIATE_TEST_SUITE_P(Corpus, LevelledFromAFile,
                         testing::Values(LevelledCase{"QuietMono44k", 0.008, 1, 44100, false},
                                         LevelledCase{"QuietStereo48k", 0.02, 2, 48000, false},
                                         LevelledCase{"LoudStereo44k", 0.5, 2, 44100, false},
                                         LevelledCase{"LoudMono48k", 0.7, 1, 48000, false},
                                         LevelledCase{"ClicksOverAQuietSine", 0.01, 2, 44100,
                                                      true}),
                         test::CaseName());

// An MP3 decoded on all cores, cut to the sample where the times fall, faded to and from
// silence: between the fades, every sample is mpg123's own.
TEST(ChantShaping, CutsAnMp3ToTheSampleAndFadesFromAndToSilence) {
    test::TempFolder folder;
    ChantShape shape;
    shape.start = 1.5;
    shape.end = 12.25;
    shape.fadeIn = 0.5;
    shape.fadeOut = 1;
    const auto report =
        ShapeToWav(test::CorpusFile("pieces-vbr.mp3"), shape, Utf8FromPath(folder / "chant.wav"));
    ASSERT_TRUE(report.has_value()) << report.error().text;
    const test::WavFile chant = test::ParseWav(test::ReadBytes(folder / "chant.wav"));
    const test::WavFile reference =
        test::ParseWav(test::ReadBytes(PathFromUtf8(test::CorpusFile("pieces-vbr.ref.wav"))));
    ASSERT_EQ(chant.sampleRate, 44100u);
    const std::size_t frameBytes = chant.blockAlign;
    const std::size_t first = 66150;  // 1.5 s
    const std::size_t last = 540225;  // 12.25 s
    ASSERT_EQ(chant.data.size(), (last - first) * frameBytes);
    EXPECT_EQ(chant.data.substr(0, frameBytes), std::string(frameBytes, '\0'));
    EXPECT_EQ(chant.data.substr(chant.data.size() - frameBytes), std::string(frameBytes, '\0'));
    const std::size_t fadeIn = 22050;
    const std::size_t fadeOut = 44100;
    const std::size_t between = (last - first - fadeIn - fadeOut) * frameBytes;
    EXPECT_TRUE(chant.data.substr(fadeIn * frameBytes, between) ==
                reference.data.substr((first + fadeIn) * frameBytes, between));
    EXPECT_NE(chant.data.substr((fadeIn - 1) * frameBytes, frameBytes),
              std::string(frameBytes, '\0'))
        << "the fade in has risen by its end";
}

// A chant decoded from a file is shaped as it is written, never held whole; it comes out as the
// very bytes of the whole sound shaped in memory. Sounds longer than the meter's parts, whose
// level changes over time, so that every part counts.
struct WrittenCase {
    const char* name;
    int channels;
    int rate;
    double seconds;
    std::optional<double> start;
    std::optional<double> end;
    double fadeIn;
    double fadeOut;
    std::optional<double> loudness;
};

class ShapedAsWritten : public testing::TestWithParam<WrittenCase> {};

TEST_P(ShapedAsWritten, GivesWhatShapingTheWholeSoundGives) {
    const WrittenCase& row = GetParam();
    PcmSound source = Sine(row.seconds, 0.05, row.channels, row.rate);
    const std::size_t frames = source.Frames();
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const double rise = 1 + 9 * static_cast<double>(frame) / static_cast<double>(frames);
        for (std::size_t c = 0; c < static_cast<std::size_t>(row.channels); ++c) {
            std::int16_t& sample =
                source.samples[frame * static_cast<std::size_t>(row.channels) + c];
            sample = static_cast<std::int16_t>(std::lround(sample * rise));
        }
    }
    test::TempFolder folder;
    ASSERT_TRUE(WritePcmSound(source, folder / "source.wav").has_value());
    ChantShape shape;
    shape.start = row.start;
    shape.end = row.end;
    shape.fadeIn = row.fadeIn;
    shape.fadeOut = row.fadeOut;
    shape.loudness = row.loudness;

    PcmSound whole = source;
    const auto expected = ShapeChant(whole, shape);
    ASSERT_TRUE(expected.has_value()) << expected.error();
    const auto report =
        ShapeToWav(Utf8FromPath(folder / "source.wav"), shape, Utf8FromPath(folder / "chant.wav"));
    ASSERT_TRUE(report.has_value()) << report.error().text;
    EXPECT_EQ(report->before.integrated, expected->before.integrated);
    EXPECT_EQ(report->before.truePeak, expected->before.truePeak);
    EXPECT_EQ(report->gain, expected->gain);
    EXPECT_TRUE(test::ReadBytes(folder / "chant.wav") == WavBytes(whole));
}

constexpr std::nullopt_t kNoTime = std::nullopt;

// The meter's parts are 30 s: 70 s leaves a short last part; 2 s to 62 s keeps two whole parts;
// once the start is passed, with no end and no fade out, the decoder writes into the meter's own
// buffer; a 35 s fade out reaches back over a part's start.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapedAsWritten,
    testing::Values(
        WrittenCase{"Levelled", 2, 44100, 70, kNoTime, kNoTime, 0, 0, -16.0},
        WrittenCase{"CutToWholePartsFadedAndLevelled", 2, 44100, 64, 2.0, 62.0, 1.5, 2.5, -23.0},
        WrittenCase{"StartCutThenDecodedStraightIntoTheMeter", 2, 48000, 65, 1.3, kNoTime, 2, 0,
                    -20.0},
        WrittenCase{"FadedOnlyMono48k", 1, 48000, 40, 0.25, kNoTime, 3, 4, kNoTime},
        WrittenCase{"LongFadeOutAndQuietTarget", 1, 44100, 65, kNoTime, 64.0, 0, 35, -40.0}),
    test::CaseName());

// Refused at the end, when the decoded length is known: nothing is written.
TEST(ShapedAsWritten, RefusalLeavesTheTargetAsItWas) {
    test::TempFolder folder;
    ASSERT_TRUE(WritePcmSound(Sine(2, 0.3), folder / "source.wav").has_value());
    WriteFileAtomically(folder / "chant.wav", "the chant before");
    ChantShape shape;
    shape.end = 3;
    const auto report =
        ShapeToWav(Utf8FromPath(folder / "source.wav"), shape, Utf8FromPath(folder / "chant.wav"));
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().text, "The sound lasts 2.0 s: it cannot be cut there");
    EXPECT_TRUE(report.error().refused) << "a cut that does not fit is the sound's, no failure";
    EXPECT_EQ(test::ReadBytes(folder / "chant.wav"), "the chant before");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2)
        << "no temporary file is left";

    // Silence to level is refused too; a source that cannot be read fails.
    ASSERT_TRUE(WritePcmSound(Sine(2, 0), folder / "silence.wav").has_value());
    ChantShape level;
    level.loudness = -16;
    const auto silent =
        ShapeToWav(Utf8FromPath(folder / "silence.wav"), level, Utf8FromPath(folder / "chant.wav"));
    ASSERT_FALSE(silent.has_value());
    EXPECT_TRUE(silent.error().refused) << silent.error().text;
    const auto missing =
        ShapeToWav(Utf8FromPath(folder / "missing.wav"), level, Utf8FromPath(folder / "chant.wav"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(missing.error().refused) << missing.error().text;
    EXPECT_EQ(test::ReadBytes(folder / "chant.wav"), "the chant before");
}

TEST(Loudness, MedianOfTheGamesChants) {
    EXPECT_FALSE(MedianLoudness({}).has_value());
    EXPECT_EQ(MedianLoudness({-20, -10, -30}), -20);
    EXPECT_EQ(MedianLoudness({-20, -10, -30, -40}), -25);
}

}  // namespace
}  // namespace stadivox::audio
