// The loudness meter that measures in parts on all cores, held to libebur128 measuring the whole
// sound in one pass, on real files of the corpus.
#include "audio/loudness.h"

#include <gtest/gtest.h>

#include "audio_corpus.h"
#include "case_name.h"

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

// Speech has pauses the gates drop; the 20-second sweeps are cut into several parts; 11025 Hz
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

TEST(LoudnessMeter, SilenceHasNeitherMeasure) {
    const PcmSound silence{44100, 2, std::vector<std::int16_t>(2 * 44100 * 3, 0)};
    const auto measured = MeasureLoudness(silence);
    ASSERT_TRUE(measured.has_value());
    EXPECT_FALSE(measured->integrated.has_value());
    EXPECT_FALSE(measured->truePeak.has_value());
}

}  // namespace
}  // namespace stadivox::audio
