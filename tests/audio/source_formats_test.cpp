// Installing from every kind of audio file players bring, with the real decoders: what goes into
// the game is always a WAV file it plays, and `check` agrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio/decode_to_wav.h"
#include "audio_corpus.h"
#include "case_name.h"
#include "core/chant_catalogue.h"
#include "core/chant_install.h"
#include "core/wav_facts.h"
#include "game_fixture.h"
#include "playable_wav.h"
#include "reference_samples.h"
#include "wav_file.h"

namespace stadivox {
namespace {

struct SourceCase {
    const char* name;
    const char* file;
    std::uint32_t rate;
    std::uint16_t channels;
    // What a reference decoder wrote for the file, and how many steps a sample may be apart.
    const char* reference;
    int tolerance;
};

// The tolerances. Lossless and PCM sources, float samples (the same rule as FFmpeg's converter:
// scaled by 32768, rounded to even, clipped) and ADPCM, whose decoding is integer arithmetic:
// every sample exact. Vorbis through the same libvorbis: exact. Opus and AAC: the program's FFmpeg
// evaluates glibc's float functions in double and now and then rounds a sample one step apart.
constexpr int kExact = 0;
constexpr int kOneStep = 1;

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.file;
}

class SourceFormatTest : public testing::TestWithParam<SourceCase> {
protected:
    test::GameFixture game;

    InstallResult InstallCorpusFile(const std::string& corpusFile, const std::string& id) {
        const std::string source = Utf8FromPath(game.root.Write(
            "music/" + corpusFile, test::ReadBytes(PathFromUtf8(test::CorpusFile(corpusFile)))));
        return InstallChant(InstallRequest{source, game.Game(), id, ChantKind::Player},
                            [](const std::string& from, const std::string& to) {
                                return audio::DecodeToWav(from, to, [](int) {});
                            });
    }
};

TEST_P(SourceFormatTest, InstallsAPcmWavThatCheckAccepts) {
    const SourceCase& c = GetParam();
    const auto result = InstallCorpusFile(c.file, "21");
    ASSERT_TRUE(result.has_value()) << result.error().detail;
    EXPECT_EQ(result->convertedWav, std::string_view(c.file).ends_with(".wav"));

    const test::WavFile wav = test::ParseWav(test::ReadBytes(game.Sounds() / "fm_pl_21.wav"));
    EXPECT_EQ(wav.formatTag, 1);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.channels, c.channels);
    EXPECT_EQ(wav.sampleRate, c.rate);
    EXPECT_EQ(wav.dataOffset, 44u);
    ASSERT_GT(wav.data.size(), 0u);
    EXPECT_FALSE(test::IsSilence(wav.data));
    EXPECT_TRUE(test::SamplesMatch(wav.data, test::ReferenceSamples(c.reference), c.tolerance));

    const auto catalogue = ReadCatalogue(game.Game());
    ASSERT_TRUE(catalogue.has_value()) << catalogue.error();
    // The list's other chants have no files (line-without-file); this one has no finding.
    for (const CatalogueChant& chant : catalogue->chants) {
        if (chant.chant.id == "21") {
            EXPECT_TRUE(chant.findings.empty()) << FindingName(chant.findings.front());
        }
        EXPECT_EQ(std::count(chant.findings.begin(), chant.findings.end(), Finding::NotPlayable), 0)
            << chant.chant.id;
    }
}

// Of each format: mono at 44.1 kHz, stereo at 48 kHz (Opus always decodes at 48 kHz), a truncated
// and a damaged copy (decoded as far as the decoder gets); the WAV files the game cannot play,
// float ones as sox and ffmpeg write them among them; six channels mixed down to two; FLAC of
// other sample sizes, without its header or after junk, with a wrong length or more channels. Each
// compared sample by sample with what a reference decoder (ffmpeg, sox for IMA ADPCM, mpg123 for
// MPEG) writes for the same file.
INSTANTIATE_TEST_SUITE_P(
    Corpus, SourceFormatTest,
    testing::Values(
        SourceCase{"FlacMono", "mono-44k.flac", 44100, 1, "mono-44k.flac.ref.s16", kExact},
        SourceCase{"FlacStereo", "stereo-48k.flac", 48000, 2, "stereo-48k.flac.ref.s16", kExact},
        SourceCase{"FlacTruncated", "truncated.flac", 48000, 2, "truncated.flac.ref.s16", kExact},
        SourceCase{"FlacDamaged", "damaged.flac", 48000, 2, "damaged.flac.ref.s16", kExact},
        SourceCase{"Flac12Bit", "flac-12-bit.flac", 44100, 2, "flac-12-bit.flac.ref.s16", kExact},
        SourceCase{"Flac15Bit", "flac-15-bit.flac", 44100, 2, "flac-15-bit.flac.ref.s16", kExact},
        SourceCase{"Flac20Bit", "flac-20-bit.flac", 44100, 2, "flac-20-bit.flac.ref.s16", kExact},
        SourceCase{"FlacFromAFrameHeader", "flac-frames-only.flac", 44100, 2,
                   "flac-frames-only.flac.ref.s16", kExact},
        SourceCase{"FlacAfterJunk", "flac-after-junk.flac", 44100, 2,
                   "flac-after-junk.flac.ref.s16", kExact},
        SourceCase{"FlacWithWrongLength", "flac-wrong-length.flac", 44100, 2,
                   "flac-wrong-length.flac.ref.s16", kExact},
        SourceCase{"FlacThreeChannels", "three-channels.flac", 44100, 2,
                   "three-channels.flac.ref.s16", kExact},
        SourceCase{"FlacFourChannels", "four-channels.flac", 44100, 2, "four-channels.flac.ref.s16",
                   kExact},
        SourceCase{"VorbisMono", "mono-44k.ogg", 44100, 1, "mono-44k.ogg.ref.s16", kExact},
        SourceCase{"VorbisStereo", "stereo-48k.ogg", 48000, 2, "stereo-48k.ogg.ref.s16", kExact},
        SourceCase{"VorbisTruncated", "truncated.ogg", 48000, 2, "truncated.ogg.ref.s16", kExact},
        SourceCase{"VorbisDamaged", "damaged.ogg", 48000, 2, "damaged.ogg.ref.s16", kExact},
        SourceCase{"OpusMono", "mono-44k.opus", 48000, 1, "mono-44k.opus.ref.s16", kOneStep},
        SourceCase{"OpusStereo", "stereo-48k.opus", 48000, 2, "stereo-48k.opus.ref.s16", kOneStep},
        SourceCase{"OpusTruncated", "truncated.opus", 48000, 2, "truncated.opus.ref.s16", kOneStep},
        SourceCase{"OpusDamaged", "damaged.opus", 48000, 2, "damaged.opus.ref.s16", kOneStep},
        SourceCase{"WebmMono", "mono-44k.webm", 48000, 1, "mono-44k.webm.ref.s16", kOneStep},
        SourceCase{"WebmStereo", "stereo-48k.webm", 48000, 2, "stereo-48k.webm.ref.s16", kOneStep},
        SourceCase{"WebmTruncated", "truncated.webm", 48000, 2, "truncated.webm.ref.s16", kOneStep},
        SourceCase{"WebmDamaged", "damaged.webm", 48000, 2, "damaged.webm.ref.s16", kOneStep},
        SourceCase{"WebmSixChannels", "six-channels.webm", 48000, 2, "six-channels.webm.ref.s16",
                   kOneStep},
        SourceCase{"M4aMono", "mono-44k.m4a", 44100, 1, "mono-44k.m4a.ref.s16", kOneStep},
        SourceCase{"M4aStereo", "stereo-48k.m4a", 48000, 2, "stereo-48k.m4a.ref.s16", kOneStep},
        SourceCase{"M4aTruncated", "truncated.m4a", 48000, 2, "truncated.m4a.ref.s16", kOneStep},
        SourceCase{"M4aDamaged", "damaged.m4a", 48000, 2, "damaged.m4a.ref.s16", kOneStep},
        SourceCase{"M4aSixChannels", "six-channels.m4a", 48000, 2, "six-channels.m4a.ref.s16",
                   kOneStep},
        SourceCase{"M4aAppleLossless", "alac.m4a", 44100, 2, "alac.m4a.ref.s16", kExact},
        SourceCase{"AacMono", "mono-44k.aac", 44100, 1, "mono-44k.aac.ref.s16", kOneStep},
        SourceCase{"AacStereo", "stereo-48k.aac", 48000, 2, "stereo-48k.aac.ref.s16", kOneStep},
        SourceCase{"AacTruncated", "truncated.aac", 48000, 2, "truncated.aac.ref.s16", kOneStep},
        SourceCase{"AacDamaged", "damaged.aac", 48000, 2, "damaged.aac.ref.s16", kOneStep},
        SourceCase{"Wav24Stereo", "pcm-24.wav", 44100, 2, "pcm-24.wav.ref.s16", kExact},
        SourceCase{"Wav24Mono", "pcm-24-mono.wav", 44100, 1, "pcm-24-mono.wav.ref.s16", kExact},
        SourceCase{"WavFloat", "float-32.wav", 44100, 2, "float-32.wav.ref.s16", kExact},
        SourceCase{"WavFloat48k", "float-32-48k.wav", 48000, 2, "float-32-48k.wav.ref.s16", kExact},
        SourceCase{"WavFloatExtensible", "float-32-ffmpeg.wav", 44100, 2,
                   "float-32-ffmpeg.wav.ref.s16", kExact},
        SourceCase{"WavFloatWithPeakChunk", "float-32-peak.wav", 44100, 2,
                   "float-32-peak.wav.ref.s16", kExact},
        SourceCase{"WavFloatAboveFullScale", "float-32-loud.wav", 44100, 2,
                   "float-32-loud.wav.ref.s16", kExact},
        SourceCase{"WavDouble", "float-64.wav", 44100, 2, "float-64.wav.ref.s16", kExact},
        SourceCase{"WavDoubleExtensible", "float-64-ffmpeg.wav", 44100, 2,
                   "float-64-ffmpeg.wav.ref.s16", kExact},
        SourceCase{"WavAdpcmIma", "adpcm-ima.wav", 44100, 2, "adpcm-ima.wav.ref.s16", kExact},
        SourceCase{"WavAdpcmMs", "adpcm-ms.wav", 44100, 2, "adpcm-ms.wav.ref.s16", kExact},
        SourceCase{"WavSixChannels", "six-channels.wav", 48000, 2, "six-channels.wav.ref.s16",
                   kExact},
        SourceCase{"Mp3NamedWav", "mp3-named.wav", 44100, 2, "stereo-44k-cbr.ref.wav", kExact}),
    test::CaseName());

// Lossless sources give exactly their samples.
TEST_F(SourceFormatTest, LosslessSourcesGiveTheirOwnSamples) {
    struct Lossless {
        const char* file;
        const char* samplesOf;
    };
    int id = 0;
    for (const Lossless& c :
         {Lossless{"mono-44k.flac", "tone44k-mono.wav"}, Lossless{"stereo-48k.flac", "tone48k.wav"},
          Lossless{"pcm-24.wav", "tone44k.wav"}}) {
        const std::string chantId = std::to_string(++id);
        const auto result = InstallCorpusFile(c.file, chantId);
        ASSERT_TRUE(result.has_value()) << c.file << ": " << result.error().detail;
        const std::string installed =
            test::ReadBytes(game.Sounds() / ("fm_pl_" + chantId + ".wav"));
        const std::string original = test::ReadBytes(PathFromUtf8(test::CorpusFile(c.samplesOf)));
        EXPECT_TRUE(test::ParseWav(installed).data == test::ParseWav(original).data) << c.file;
    }
}

// A WAV file the game plays is copied as it is, header and all, whatever it is named.
TEST_F(SourceFormatTest, PlayableWavIsCopiedByteForByte) {
    for (const char* file : {"tone44k.wav", "pcm-u8.wav", "speech8k.wav"}) {
        const auto result = InstallCorpusFile(file, "3");
        ASSERT_TRUE(result.has_value()) << file << ": " << result.error().detail;
        EXPECT_FALSE(result->convertedWav) << file;
        EXPECT_TRUE(test::ReadBytes(game.Sounds() / "fm_pl_3.wav") ==
                    test::ReadBytes(PathFromUtf8(test::CorpusFile(file))))
            << file;
    }
}

// A source of these names that holds no audio the decoders can read replaces no chant and adds
// no line, and says why.
TEST_F(SourceFormatTest, UndecodableSourcesReplaceNothing) {
    game.root.Write("game/data/sounds/fm_pl_4.wav", test::PlayableWav("the old chant"));
    const std::string webm = test::ReadBytes(PathFromUtf8(test::CorpusFile("stereo-48k.webm")));
    const std::string m4a = test::ReadBytes(PathFromUtf8(test::CorpusFile("stereo-48k.m4a")));
    struct Undecodable {
        const char* name;
        std::string bytes;
    };
    for (const Undecodable& c : {Undecodable{"empty.flac", ""}, Undecodable{"empty.wav", ""},
                                 Undecodable{"text.m4a", "SOUND_PLAYER_CHANT, \"FM_pl_4\""},
                                 Undecodable{"header-only.webm", webm.substr(0, 60)},
                                 Undecodable{"header-only.m4a", m4a.substr(0, 40)},
                                 Undecodable{"riff-only.wav", "RIFF\x04\0\0\0WAVE"},
                                 Undecodable{"noise.opus", std::string(4000, '\x5a')}}) {
        const fs::path source = game.root.Write("music/" + std::string(c.name), c.bytes);
        const auto result =
            InstallChant(InstallRequest{Utf8FromPath(source), game.Game(), "4", ChantKind::Player},
                         [](const std::string& from, const std::string& to) {
                             return audio::DecodeToWav(from, to, [](int) {});
                         });
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_EQ(result.error().error, InstallError::DecodingFailed) << c.name;
        EXPECT_NE(result.error().detail.find("No audio that Stadivox can decode"),
                  std::string::npos)
            << c.name << ": " << result.error().detail;
    }
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_4.wav"), test::PlayableWav("the old chant"));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_4.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

}  // namespace
}  // namespace stadivox
