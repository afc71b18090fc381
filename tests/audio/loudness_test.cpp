// The loudness meter that measures in parts on all cores, held to libebur128 measuring the whole
// sound in one pass, on real files of the corpus; and the same meter beside a passing sound.
#include "audio/loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/loudness_alongside.h"
#include "audio_corpus.h"
#include "case_name.h"
#include "temp_folder.h"

namespace stadivox::audio {
namespace {

struct MeterCase {
    const char* name;
    const char* file;
};

class PartsAgreeWithOnePass : public testing::TestWithParam<MeterCase> {};

TEST_P(PartsAgreeWithOnePass, WithinAHundredthOfAnLu) {
    const auto sound = ReadPcmSound(test::CorpusFile(GetParam().file));
    ASSERT_TRUE(sound.has_value()) << sound.error();
    const auto parts = MeasureLoudness(*sound);
    const auto onePass = MeasureLoudnessOnOneState(*sound);
    ASSERT_TRUE(parts.has_value()) << parts.error();
    ASSERT_TRUE(onePass.has_value()) << onePass.error();
    ASSERT_TRUE(parts->integrated && onePass->integrated);
    ASSERT_TRUE(parts->truePeak && onePass->truePeak);
    // The requirement is 0.1 LU; the parts start their filters on the audio before them, so
    // they come far closer.
    EXPECT_NEAR(*parts->integrated, *onePass->integrated, 0.01);
    EXPECT_NEAR(*parts->truePeak, *onePass->truePeak, 0.01);
}

// Speech has pauses the gates drop; 11025 Hz
// has 100 ms of no whole number of samples; mono and MPEG-2 decoded from MP3.
INSTANTIATE_TEST_SUITE_P(Corpus, PartsAgreeWithOnePass,
                         testing::Values(MeterCase{"Speech", "speech.wav"},
                                         MeterCase{"Speech8kHz", "speech8k.wav"},
                                         MeterCase{"Sweep44kHz", "long44k.wav"},
                                         MeterCase{"Sweep11kHz", "long11k.wav"},
                                         MeterCase{"SweepMono", "long22k-mono.wav"},
                                         MeterCase{"Mp3Vbr", "pieces-vbr.mp3"},
                                         MeterCase{"Mp3Mpeg2Mono", "mono-22k-mpeg2.mp3"},
                                         MeterCase{"Chord48kHz", "tone48k.wav"}),
                         test::CaseName());

// The 20-second sweep four times over, with its second and fourth times quieter: the parts of
// 80 seconds start their filters where the sound changes least and most.
PcmSound LongSweep() {
    const auto sweep = ReadPcmSound(test::CorpusFile("long44k.wav"));
    PcmSound sound{sweep->rate, sweep->channels, {}};
    for (int time = 0; time < 4; ++time) {
        for (const std::int16_t sample : sweep->samples) {
            sound.samples.push_back(time % 2 == 0 ? sample : static_cast<std::int16_t>(sample / 8));
        }
    }
    return sound;
}

TEST(LoudnessMeter, ALongSoundInPartsAgreesWithOnePass) {
    const PcmSound sound = LongSweep();
    ASSERT_GT(sound.Frames(), 2 * LoudnessInParts(sound.rate, sound.channels).PartFrames());
    const auto parts = MeasureLoudness(sound);
    const auto onePass = MeasureLoudnessOnOneState(sound);
    ASSERT_TRUE(parts && onePass && parts->integrated && onePass->integrated);
    EXPECT_NEAR(*parts->integrated, *onePass->integrated, 0.01);
    EXPECT_NEAR(*parts->truePeak, *onePass->truePeak, 0.01);
}

// A sound measured as it passes by, handed in pieces of any size, gives exactly what measuring it
// whole gives: a length of whole parts (the last part empty), one frame more, less than a part,
// and nothing at all.
TEST(LoudnessMeter, AlongsideGivesWhatTheWholeSoundGives) {
    const PcmSound sweep = LongSweep();
    const std::size_t part = LoudnessInParts(sweep.rate, sweep.channels).PartFrames();
    for (const std::size_t frames : {2 * part, 2 * part + 1, part / 3, std::size_t{0}}) {
        SCOPED_TRACE(frames);
        const PcmSound sound{sweep.rate, sweep.channels,
                             std::vector<std::int16_t>(
                                 sweep.samples.begin(),
                                 sweep.samples.begin() + static_cast<std::ptrdiff_t>(frames * 2))};
        LoudnessAlongside alongside(sound.rate, sound.channels);
        for (std::size_t at = 0; at < frames; at += 12345) {
            alongside.Add(sound.samples.data() + at * 2, std::min<std::size_t>(12345, frames - at));
        }
        const auto passing = alongside.Finish();
        const auto whole = MeasureLoudness(sound);
        ASSERT_TRUE(passing.has_value()) << passing.error();
        ASSERT_TRUE(whole.has_value()) << whole.error();
        EXPECT_EQ(passing->integrated, whole->integrated);
        EXPECT_EQ(passing->truePeak, whole->truePeak);
    }
}

// A file measured as it is decoded gives exactly what measuring its whole sound gives: WAV
// longer than a part (the 80-second sweep), mono, MP3 on the free cores, and an 8-bit file, which
// is widened and read whole.
class SoundFileMeasured : public testing::TestWithParam<MeterCase> {};

TEST_P(SoundFileMeasured, AsItsWholeSound) {
    std::string path = test::CorpusFile(GetParam().file);
    test::TempFolder folder;
    if (std::string(GetParam().file) == "long-sweep") {
        path = Utf8FromPath(folder / "sweep.wav");
        ASSERT_TRUE(WritePcmSound(LongSweep(), PathFromUtf8(path)).has_value());
    }
    const auto sound = ReadPcmSound(path);
    ASSERT_TRUE(sound.has_value()) << sound.error();
    const auto whole = MeasureLoudness(*sound);
    const auto passing = MeasureSoundFile(path);
    ASSERT_TRUE(whole.has_value()) << whole.error();
    ASSERT_TRUE(passing.has_value()) << passing.error();
    EXPECT_EQ(passing->integrated, whole->integrated);
    EXPECT_EQ(passing->truePeak, whole->truePeak);
}

INSTANTIATE_TEST_SUITE_P(Corpus, SoundFileMeasured,
                         testing::Values(MeterCase{"SweepOfFourParts", "long-sweep"},
                                         MeterCase{"Mono", "long22k-mono.wav"},
                                         MeterCase{"Mp3", "pieces-vbr.mp3"},
                                         MeterCase{"EightBit", "pcm-u8.wav"}),
                         test::CaseName());

TEST(LoudnessMeter, AFileThatCannotBeDecodedSaysSo) {
    EXPECT_FALSE(MeasureSoundFile(test::CorpusFile("missing.mp3")).has_value());
}

// The highest peak lies between samples late in a part, after a sample peak above those samples:
// the oversampling finds it wherever it lies.
TEST(LoudnessMeter, APeakBetweenSamplesAfterAHigherSampleIsFound) {
    constexpr int kRate = 48000;
    PcmSound sound{kRate, 2, {}};
    for (int i = 0; i < 3 * kRate; ++i) {
        // A second of a 997 Hz sine at 0.7, then a quarter of the rate at 0.9 whose samples all
        // fall halfway between its peaks (0.64 each).
        const double value = i < kRate
                                 ? 0.7 * std::sin(2 * std::numbers::pi * 997 * i / kRate)
                                 : 0.9 * std::sin(std::numbers::pi / 2 * i + std::numbers::pi / 4);
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
        sound.samples.insert(sound.samples.end(), {sample, sample});
    }
    const auto parts = MeasureLoudness(sound);
    const auto onePass = MeasureLoudnessOnOneState(sound);
    ASSERT_TRUE(parts && onePass && parts->truePeak && onePass->truePeak);
    EXPECT_NEAR(*parts->truePeak, *onePass->truePeak, 0.01);
    EXPECT_GT(*parts->truePeak, 20 * std::log10(0.85)) << "the peak between the samples";
}

// Sounds whose values do not fill the vector code's eights, wholly or at their end: the points
// between their last samples are found all the same, as one pass finds them.
struct ShortSound {
    const char* name;
    int channels;
    int frames;
};

class ShortSoundPeak : public testing::TestWithParam<ShortSound> {};

TEST_P(ShortSoundPeak, AgreesWithOnePass) {
    const ShortSound& shape = GetParam();
    PcmSound sound{48000, shape.channels, {}};
    for (int i = 0; i < shape.frames; ++i) {
        // A quarter of the rate at 0.9: every sample falls halfway between the sine's peaks.
        const auto sample = static_cast<std::int16_t>(
            std::lround(0.9 * 32767 * std::sin(std::numbers::pi / 2 * i + std::numbers::pi / 4)));
        for (int c = 0; c < shape.channels; ++c) {
            sound.samples.push_back(c == 0 ? sample : static_cast<std::int16_t>(-sample));
        }
    }
    const auto parts = MeasureLoudness(sound);
    const auto onePass = MeasureLoudnessOnOneState(sound);
    ASSERT_TRUE(parts && onePass && parts->truePeak && onePass->truePeak);
    EXPECT_NEAR(*parts->truePeak, *onePass->truePeak, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortSoundPeak,
                         testing::Values(ShortSound{"ThreeMonoFrames", 1, 3},
                                         ShortSound{"ThreeStereoFrames", 2, 3},
                                         ShortSound{"FiveStereoFrames", 2, 5},
                                         ShortSound{"ThirteenMonoFrames", 1, 13},
                                         ShortSound{"ThirtyStereoFrames", 2, 30}),
                         test::CaseName());

TEST(LoudnessMeter, SilenceHasNeitherMeasure) {
    const PcmSound silence{44100, 2, std::vector<std::int16_t>(2 * 44100 * 3, 0)};
    const auto measured = MeasureLoudness(silence);
    ASSERT_TRUE(measured.has_value());
    EXPECT_FALSE(measured->integrated.has_value());
    EXPECT_FALSE(measured->truePeak.has_value());
}

}  // namespace
}  // namespace stadivox::audio
