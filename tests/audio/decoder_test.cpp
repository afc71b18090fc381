#include "audio/preview_player.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "temp_folder.h"
#include "wav_file.h"

namespace stadivox::audio {
namespace {

using test::CorpusFile;

// Reads a decoding stream to its end, as the encoder does.
std::string DecodeAll(HSTREAM handle) {
    std::string data;
    std::vector<char> block(10000);
    while (BASS_ChannelIsActive(handle) != BASS_ACTIVE_STOPPED) {
        const std::uint32_t count = BASS_ChannelGetData(handle, block.data(), 10000);
        EXPECT_NE(count, BASS_DATA_ERROR);
        if (count == BASS_DATA_ERROR) {
            break;
        }
        data.append(block.data(), count);
    }
    return data;
}

HSTREAM OpenDecoding(const std::string& path) {
    return BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_DECODE);
}

struct FormatCase {
    const char* name;
    const char* file;
    std::uint32_t rate;
    std::uint32_t channels;
    bool eightBit;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.file;
}

class DecodedFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(DecodedFormatTest, ReportsTheSourcesOwnRateAndChannels) {
    const FormatCase& c = GetParam();
    const HSTREAM handle = OpenDecoding(CorpusFile(c.file));
    ASSERT_NE(handle, 0u);
    BASS_CHANNELINFO info;
    ASSERT_TRUE(BASS_ChannelGetInfo(handle, &info));
    EXPECT_EQ(info.chans, c.channels);
    EXPECT_EQ((info.flags & BASS_SAMPLE_8BITS) != 0, c.eightBit);
    float rate = 0;
    ASSERT_TRUE(BASS_ChannelGetAttribute(handle, BASS_ATTRIB_FREQ, &rate));
    EXPECT_EQ(rate, static_cast<float>(c.rate));

    const std::string data = DecodeAll(handle);
    const std::uint32_t frameBytes = c.channels * (c.eightBit ? 1 : 2);
    EXPECT_FALSE(data.empty());
    EXPECT_EQ(data.size() % frameBytes, 0u);
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), data.size());
    EXPECT_EQ(BASS_ChannelIsActive(handle), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetData(handle, std::string(16, '\0').data(), 16), 0u);
    EXPECT_TRUE(BASS_StreamFree(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, DecodedFormatTest,
    testing::Values(FormatCase{"Mp3Stereo", "stereo-44k-cbr.mp3", 44100, 2, false},
                    FormatCase{"Mp3Mpeg2Mono", "mono-22k-mpeg2.mp3", 22050, 1, false},
                    FormatCase{"Mp3Mpeg25", "mono-8k-mpeg25.mp3", 8000, 1, false},
                    FormatCase{"LayerTwo", "layer2-named.mp3", 44100, 2, false},
                    FormatCase{"WavNamedMp3", "wav-named.mp3", 44100, 2, false},
                    FormatCase{"WavUnsigned8", "pcm-u8.wav", 44100, 2, true},
                    FormatCase{"Wav24", "pcm-24.wav", 44100, 2, false},
                    FormatCase{"Wav32", "pcm-32.wav", 44100, 2, false},
                    FormatCase{"WavFloat", "float-32.wav", 44100, 2, false},
                    FormatCase{"Aiff", "tone.aiff", 44100, 2, false},
                    FormatCase{"Flac", "tone.flac", 44100, 2, false},
                    FormatCase{"Ogg", "speech.ogg", 22050, 1, false}),
    test::CaseName());

TEST(AudioEngine, PcmSourcesDeliverTheirOwnSamples) {
    for (const char* name : {"tone44k.wav", "pcm-u8.wav", "tone.aiff", "tone.flac"}) {
        const HSTREAM handle = OpenDecoding(CorpusFile(name));
        ASSERT_NE(handle, 0u) << name;
        const std::string data = DecodeAll(handle);
        BASS_StreamFree(handle);
        // The 16-bit sources hold the same samples; the 8-bit one its own unsigned bytes.
        const std::string reference =
            name == std::string("pcm-u8.wav")
                ? test::ParseWav(test::ReadBytes(CorpusFile(name))).data
                : test::ParseWav(test::ReadBytes(CorpusFile("tone44k.wav"))).data;
        EXPECT_TRUE(data == reference)
            << name << ": " << data.size() << " bytes against " << reference.size();
    }
}

TEST(AudioEngine, LengthIsTheDecodedSizeForPcmSources) {
    const HSTREAM handle = OpenDecoding(CorpusFile("pcm-24.wav"));
    ASSERT_NE(handle, 0u);
    const std::uint64_t length = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
    EXPECT_EQ(DecodeAll(handle).size(), length);
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), length);
    BASS_StreamFree(handle);
}

// Found by fuzzing: libsndfile reports the largest frame count for an Ogg stream whose end it
// does not know; its length in bytes is then unknown, not an overflow.
TEST(AudioEngine, UnknownLengthIsReportedAsUnknown) {
    const HSTREAM handle = OpenDecoding(STADIVOX_FIXTURES "/fuzz/ogg-unknown-length.ogg");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(handle, BASS_POS_BYTE), BASS_POSITION_ERROR);
    BASS_StreamFree(handle);
}

TEST(AudioEngine, FilesWithoutAudioGiveNoStream) {
    test::TempFolder folder;
    std::mt19937 random(20090101);
    std::vector<std::string> files = {
        Utf8FromPath(folder.Write("empty.mp3", "")),
        Utf8FromPath(folder.Write("text.mp3", "SOUND_PLAYER_CHANT, \"FM_pl_1\", 0, 1, 2, 0\r\n")),
        Utf8FromPath(folder.Write("riff-only.wav", "RIFF\x24\0\0\0WAVE")),
        Utf8FromPath(folder.path()),
        Utf8FromPath(folder / "missing.mp3"),
    };
    for (int i = 0; i < 20; ++i) {
        std::string noise(1000 + 1000 * static_cast<std::size_t>(i), '\0');
        for (char& c : noise) {
            c = static_cast<char>(random());
        }
        files.push_back(Utf8FromPath(folder.Write("noise" + std::to_string(i) + ".mp3", noise)));
    }
    for (const std::string& file : files) {
        EXPECT_EQ(OpenDecoding(file), 0u) << file;
        EXPECT_EQ(BASS_StreamCreateFile(false, file.c_str(), 0, 0, 0), 0u) << file;
    }
}

TEST(AudioEngine, HandlesAreNeverGivenOutTwice) {
    const std::string file = CorpusFile("mono-8k-mpeg25.mp3");
    const HSTREAM first = OpenDecoding(file);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(BASS_StreamFree(first));
    const HSTREAM second = OpenDecoding(file);
    EXPECT_NE(second, first);
    EXPECT_FALSE(BASS_StreamFree(first)) << "a freed handle is refused";
    EXPECT_NE(BASS_ChannelIsActive(second), BASS_ACTIVE_STOPPED) << "and the newer stream lives";
    EXPECT_FALSE(BASS_StreamFree(0));
    EXPECT_TRUE(BASS_StreamFree(second));
    BASS_CHANNELINFO info;
    EXPECT_FALSE(BASS_ChannelGetInfo(second, &info));
    EXPECT_EQ(BASS_ChannelGetData(second, &info, sizeof info), BASS_DATA_ERROR);
}

TEST(AudioEngine, ReportsVersionTwoFour) {
    EXPECT_EQ(BASS_GetVersion() >> 16, 0x0204u);
}

TEST(AudioEngine, StartsOnTheDefaultOutputOnce) {
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr))
        << "needs a sound server; ./scripts/test starts one";
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const HSTREAM preview =
        BASS_StreamCreateFile(false, CorpusFile("tone44k.wav").c_str(), 0, 0, 0);
    ASSERT_NE(preview, 0u);
    EXPECT_TRUE(BASS_ChannelPlay(preview, true));
    EXPECT_TRUE(BASS_Free());
    EXPECT_FALSE(BASS_StreamFree(preview)) << "freeing the engine freed every stream";
    EXPECT_FALSE(BASS_ChannelPlay(preview, true));
}

}  // namespace
}  // namespace stadivox::audio
