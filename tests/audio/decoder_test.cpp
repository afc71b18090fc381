#include "audio/decoder_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "decode_all.h"
#include "temp_folder.h"
#include "wav_file.h"

namespace stadivox::audio {
namespace {

using test::CorpusFile;
using test::DecodeAll;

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
    const auto decoder = OpenDecoder(CorpusFile(c.file));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->format().channels, static_cast<int>(c.channels));
    EXPECT_EQ(decoder->format().unsigned8Bit, c.eightBit);
    EXPECT_EQ(decoder->format().rate, static_cast<int>(c.rate));

    const std::string data = DecodeAll(*decoder);
    const std::uint32_t frameBytes = c.channels * (c.eightBit ? 1 : 2);
    EXPECT_FALSE(data.empty());
    EXPECT_EQ(data.size() % frameBytes, 0u);
    std::string more(16, '\0');
    EXPECT_EQ(decoder->Read(more.data(), more.size()), 0) << "the end stays the end";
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
                    FormatCase{"Ogg", "speech.ogg", 22050, 1, false},
                    FormatCase{"OggOpus", "mono-44k.opus", 48000, 1, false},
                    FormatCase{"Webm", "stereo-48k.webm", 48000, 2, false},
                    FormatCase{"M4a", "mono-44k.m4a", 44100, 1, false},
                    FormatCase{"Adts", "stereo-48k.aac", 48000, 2, false},
                    FormatCase{"WavAdpcm", "adpcm-ms.wav", 44100, 2, false},
                    FormatCase{"WavSixChannels", "six-channels.wav", 48000, 2, false},
                    FormatCase{"Mp3NamedWav", "mp3-named.wav", 44100, 2, false}),
    test::CaseName());

TEST(Decoder, PcmSourcesDeliverTheirOwnSamples) {
    for (const char* name : {"tone44k.wav", "pcm-u8.wav", "tone.aiff", "tone.flac"}) {
        const auto decoder = OpenDecoder(CorpusFile(name));
        ASSERT_NE(decoder, nullptr) << name;
        const std::string data = DecodeAll(*decoder);
        // The 16-bit sources hold the same samples; the 8-bit one its own unsigned bytes.
        const std::string reference =
            name == std::string("pcm-u8.wav")
                ? test::ParseWav(test::ReadBytes(CorpusFile(name))).data
                : test::ParseWav(test::ReadBytes(CorpusFile("tone44k.wav"))).data;
        EXPECT_TRUE(data == reference)
            << name << ": " << data.size() << " bytes against " << reference.size();
    }
}

// Ogg, WebM, MP4/M4A and raw AAC decode to the samples that Debian's ffmpeg, over the same
// libraries, writes for them: damaged packets dropped, five channels and more mixed down by the
// same matrix.
TEST(Decoder, ContainersDecodeAsFfmpegDoes) {
    for (const char* name :
         {"speech.ogg",     "mono-44k.ogg",      "stereo-48k.ogg",   "truncated.ogg",
          "damaged.ogg",    "mono-44k.opus",     "stereo-48k.opus",  "truncated.opus",
          "damaged.opus",   "mono-44k.webm",     "stereo-48k.webm",  "truncated.webm",
          "damaged.webm",   "six-channels.webm", "mono-44k.m4a",     "stereo-48k.m4a",
          "truncated.m4a",  "damaged.m4a",       "six-channels.m4a", "mono-44k.aac",
          "stereo-48k.aac", "truncated.aac",     "damaged.aac"}) {
        const auto decoder = OpenDecoder(CorpusFile(name));
        ASSERT_NE(decoder, nullptr) << name;
        const std::string data = DecodeAll(*decoder);
        const std::string reference =
            test::ReadBytes(PathFromUtf8(CorpusFile(std::string(name) + ".ref.s16")));
        // The references come from Debian's ffmpeg, whose libavcodec calls glibc's float
        // functions; the program's FFmpeg evaluates them in double (so that Linux and Windows
        // agree), and Opus and AAC now and then round a sample apart from the reference.
        const std::string_view file(name);
        if (!file.ends_with(".ogg")) {
            ASSERT_EQ(data.size(), reference.size()) << name;
            std::size_t differing = 0;
            for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
                const auto sample = [at](const std::string& bytes) {
                    return static_cast<int>(static_cast<std::int16_t>(
                        static_cast<unsigned char>(bytes[at]) |
                        (static_cast<unsigned char>(bytes[at + 1]) << 8)));
                };
                const int step = std::abs(sample(data) - sample(reference));
                EXPECT_LE(step, 1) << name << " at byte " << at;
                differing += step != 0 ? 1 : 0;
            }
            EXPECT_LE(differing * 10000, data.size() / 2) << name;
            continue;
        }
        EXPECT_TRUE(data == reference)
            << name << ": " << data.size() << " bytes against " << reference.size();
    }
}

TEST(Decoder, LengthIsTheDecodedSizeForPcmSources) {
    const auto decoder = OpenDecoder(CorpusFile("pcm-24.wav"));
    ASSERT_NE(decoder, nullptr);
    const std::int64_t length = decoder->LengthInBytes();
    EXPECT_EQ(static_cast<std::int64_t>(DecodeAll(*decoder).size()), length);
}

// Found by fuzzing: libsndfile reports the largest frame count for an Ogg stream whose end it
// does not know; its length in bytes is then unknown, not an overflow. (FFmpeg reads Ogg first
// now, and estimates the length.)
TEST(Decoder, UnknownLengthIsReportedAsUnknown) {
    const std::string file = STADIVOX_FIXTURES "/fuzz/ogg-unknown-length.ogg";
    const auto sndfile = OpenSndfileDecoder(file);
    ASSERT_NE(sndfile, nullptr);
    EXPECT_EQ(sndfile->LengthInBytes(), Decoder::kUnknownLength);
    const auto decoder = OpenDecoder(file);
    ASSERT_NE(decoder, nullptr);
    const std::int64_t length = decoder->LengthInBytes();
    EXPECT_TRUE(length == Decoder::kUnknownLength || length > 0) << length;
}

TEST(Decoder, FilesWithoutAudioGiveNoDecoder) {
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
        EXPECT_EQ(OpenDecoder(file), nullptr) << file;
    }
}

// A file of another container that its own decoder refuses (a 36-bit WAV, a damaged AIFF or
// FLAC) is no MPEG stream, though libmpg123 would skip its header and decode whatever frames it
// finds after it: here the frames of a real MP3 file, the worst case.
TEST(Decoder, OtherContainersAreNeverDecodedAsMpeg) {
    test::TempFolder folder;
    const std::string mp3 = test::ReadBytes(PathFromUtf8(CorpusFile("stereo-44k-cbr.mp3")));
    const auto le32 = [](std::uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 255);
        }
        return bytes;
    };
    // Two channels of 36-bit PCM at 44.1 kHz: five bytes a sample, which libsndfile refuses.
    const std::string fmt = std::string("\x01\x00\x02\x00", 4) + le32(44100) + le32(44100 * 10) +
                            std::string("\x0a\x00\x24\x00", 4);
    const std::string wav36 = "RIFF" + le32(static_cast<std::uint32_t>(mp3.size() + 36)) +
                              "WAVEfmt " + le32(16) + fmt + "data" +
                              le32(static_cast<std::uint32_t>(mp3.size())) + mp3;
    struct Other {
        const char* name;
        std::string bytes;
    };
    for (const Other& c : {Other{"pcm-36.wav", wav36}, Other{"rf64.wav", "RF64" + wav36.substr(4)},
                           Other{"broken.aiff", "FORM" + le32(0) + "AIFF" + mp3},
                           Other{"broken.flac", "fLaC" + std::string(30, '\0') + mp3},
                           Other{"broken.ogg", "OggS" + std::string(23, '\0') + mp3},
                           Other{"broken.m4a", le32(0) + "ftypM4A " + mp3}}) {
        EXPECT_EQ(OpenDecoder(Utf8FromPath(folder.Write(c.name, c.bytes))), nullptr) << c.name;
    }
}

// MP3 in a RIFF file (format tag 0x55, as ffmpeg writes it) stays MPEG audio: mpg123's samples.
TEST(Decoder, Mp3InRiffDecodesAsMpg123Does) {
    const auto decoder = OpenDecoder(CorpusFile("mp3-in-riff.wav"));
    ASSERT_NE(decoder, nullptr);
    EXPECT_TRUE(
        DecodeAll(*decoder) ==
        test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("mp3-in-riff.ref.wav")))).data);
}

// A WAV file has one format: an MPEG stream whose rate and channels change part-way ends at the
// change, with the samples mpg123 writes for the part before it alone, on one core or on all.
TEST(Decoder, MpegStreamEndsWhereItsFormatChanges) {
    const std::string firstPart =
        test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("stereo-44k-cbr.ref.wav")))).data;
    for (const DecodingThreads threads : {DecodingThreads::One, DecodingThreads::FreeCores}) {
        const auto decoder = OpenDecoder(CorpusFile("rate-change-joined.mp3"), threads);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->format().rate, 44100);
        EXPECT_EQ(decoder->format().channels, 2);
        EXPECT_TRUE(DecodeAll(*decoder) == firstPart);
    }
}

TEST(Decoder, NameThatIsNotUtf8IsOpenedAsStoredOnDisk) {
#ifndef _WIN32
    test::TempFolder folder;
    const std::string name = "\xc3\xe8\xec\xed.mp3";  // Windows-1251 bytes
    const fs::path file = folder.path() / PathFromUtf8(name);
    fs::copy_file(PathFromUtf8(CorpusFile("mono-8k-mpeg25.mp3")), file);
    EXPECT_NE(OpenDecoder(Utf8FromPath(file)), nullptr);
#endif
}

}  // namespace
}  // namespace stadivox::audio
