#include "audio/decode_to_wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "reference_samples.h"
#include "temp_folder.h"
#include "unprivileged.h"
#include "wav_file.h"

namespace stadivox::audio {
namespace {

using test::CorpusFile;

// Keeps every progress report of a decoding.
struct ProgressRecord {
    std::vector<int> positions;
    DecodeProgress Callback() {
        return [this](int percent) { positions.push_back(percent); };
    }
};

std::expected<void, std::string> Decode(const std::string& source, const std::string& target,
                                        ProgressRecord& progress) {
    return DecodeToWav(source, target, progress.Callback());
}

struct ReferenceCase {
    const char* name;
    const char* file;
    std::uint16_t channels;
    std::uint32_t rate;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.file;
}

class DecodeReferenceTest : public testing::TestWithParam<ReferenceCase> {};

// The decoded samples equal those of mpg123 -w, and the 44-byte header describes them.
TEST_P(DecodeReferenceTest, WritesWhatTheReferenceDecoderWrites) {
    const ReferenceCase& c = GetParam();
    test::TempFolder folder;
    const std::string destination = Utf8FromPath(folder / "fm_pl_1.wav");
    ProgressRecord progress;
    ASSERT_TRUE(Decode(CorpusFile(c.file), destination, progress));

    const std::string bytes = test::ReadBytes(PathFromUtf8(destination));
    const test::WavFile wav = test::ParseWav(bytes);
    const std::string referenceFile =
        CorpusFile(std::string(c.file).substr(0, std::string(c.file).size() - 4) + ".ref.wav");
    const test::WavFile reference = test::ParseWav(test::ReadBytes(PathFromUtf8(referenceFile)));

    EXPECT_EQ(wav.dataOffset, 44u);
    EXPECT_EQ(wav.formatTag, 1);
    EXPECT_EQ(wav.channels, c.channels);
    EXPECT_EQ(wav.sampleRate, c.rate);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.blockAlign, c.channels * 2);
    EXPECT_EQ(wav.byteRate, c.channels * 2 * c.rate);
    EXPECT_EQ(wav.dataSize, bytes.size() - 44);
    EXPECT_EQ(wav.riffSize, wav.dataSize + 36);
    ASSERT_EQ(wav.data.size(), reference.data.size());
    EXPECT_TRUE(wav.data == reference.data) << "samples differ from mpg123's";
    EXPECT_EQ(test::ListFolder(folder.path()), "fm_pl_1.wav");
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, DecodeReferenceTest,
    testing::Values(ReferenceCase{"StereoCbr", "stereo-44k-cbr.mp3", 2, 44100},
                    ReferenceCase{"Mpeg2Mono", "mono-22k-mpeg2.mp3", 1, 22050},
                    ReferenceCase{"Mpeg25", "mono-8k-mpeg25.mp3", 1, 8000},
                    ReferenceCase{"VbrWithLameHeader", "stereo-vbr-lame.mp3", 2, 44100},
                    ReferenceCase{"LargeTags", "tagged-id3v2-id3v1.mp3", 2, 32000},
                    ReferenceCase{"LayerTwoNamedMp3", "layer2-named.mp3", 2, 44100},
                    ReferenceCase{"Truncated", "truncated.mp3", 2, 44100}),
    test::CaseName());

TEST(DecodeToWav, OtherFormatsAreDecodedByContent) {
    test::TempFolder folder;
    ProgressRecord progress;
    const std::string wavNamedMp3 = Utf8FromPath(folder / "a.wav");
    ASSERT_TRUE(Decode(CorpusFile("wav-named.mp3"), wavNamedMp3, progress));
    EXPECT_TRUE(test::ParseWav(test::ReadBytes(PathFromUtf8(wavNamedMp3))).data ==
                test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("tone44k.wav")))).data);

    const std::string eightBit = Utf8FromPath(folder / "b.wav");
    ASSERT_TRUE(Decode(CorpusFile("pcm-u8.wav"), eightBit, progress));
    const test::WavFile wav = test::ParseWav(test::ReadBytes(PathFromUtf8(eightBit)));
    EXPECT_EQ(wav.bitsPerSample, 8);
    EXPECT_EQ(wav.blockAlign, 2);
    EXPECT_EQ(wav.byteRate, 2u * 44100);
    EXPECT_TRUE(wav.data ==
                test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("pcm-u8.wav")))).data);
}

TEST(DecodeToWav, ReplacesAnExistingFileCompletely) {
    test::TempFolder folder;
    const fs::path destination = folder.Write("fm_pl_1.wav", std::string(3'000'000, 'x'));
    ProgressRecord progress;
    ASSERT_TRUE(Decode(CorpusFile("mono-8k-mpeg25.mp3"), Utf8FromPath(destination), progress));
    const std::string bytes = test::ReadBytes(destination);
    EXPECT_EQ(test::ParseWav(bytes).dataSize + 44, bytes.size());
    EXPECT_EQ(bytes.find("xxxx"), std::string::npos);
}

TEST(DecodeToWav, ShowsProgressBlockByBlock) {
    test::TempFolder folder;
    ProgressRecord progress;
    const std::string destination = Utf8FromPath(folder / "fm_pl_1.wav");
    ASSERT_TRUE(Decode(CorpusFile("stereo-44k-cbr.mp3"), destination, progress));
    const std::size_t dataSize = fs::file_size(PathFromUtf8(destination)) - 44;

    // 0 at the start, then one report per 10000-byte block.
    EXPECT_EQ(progress.positions.size(), (dataSize + 9999) / 10000 + 1);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_LT(progress.positions[1], 5);
    EXPECT_EQ(progress.positions.back(), 100);
}

TEST(DecodeToWav, SourceWithoutAudioFailsBeforeAnythingIsWritten) {
    test::TempFolder folder;
    const fs::path destination = folder.Write("fm_pl_1.wav", "old chant");
    const std::string sources[] = {Utf8FromPath(folder.Write("text.mp3", "not audio at all")),
                                   Utf8FromPath(folder / "missing.mp3"),
                                   Utf8FromPath(folder.path())};
    for (const std::string& source : sources) {
        ProgressRecord progress;
        const auto decoded = Decode(source, Utf8FromPath(destination), progress);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_TRUE(decoded.error().starts_with("No audio that Stadivox can decode"))
            << decoded.error();
        EXPECT_TRUE(decoded.error().ends_with(" is in " + source)) << decoded.error();
        EXPECT_TRUE(progress.positions.empty()) << "no progress for " << source;
    }
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(folder.path()), "fm_pl_1.wav text.mp3");
}

// A WAV file of two channels at 44.1 kHz in the given format whose data chunk is empty.
std::string WavWithoutSamples(std::uint16_t formatTag, std::uint16_t bits) {
    const auto le16 = [](unsigned value) {
        return std::string{static_cast<char>(value & 255), static_cast<char>(value >> 8)};
    };
    const auto le32 = [&](unsigned value) { return le16(value & 0xffff) + le16(value >> 16); };
    const unsigned channels = 2;
    const unsigned rate = 44100;
    const unsigned block = channels * bits / 8;
    return "RIFF" + le32(36) + "WAVEfmt " + le32(16) + le16(formatTag) + le16(channels) +
           le32(rate) + le32(rate * block) + le16(block) + le16(bits) + "data" + le32(0);
}

// A source that decoders open but of which not one sample comes is no chant: the game would
// play nothing. The old chant stays.
TEST(DecodeToWav, SourceOfWhichNothingIsDecodedReplacesNothing) {
    test::TempFolder folder;
    const fs::path destination = folder.Write("fm_pl_1.wav", "old chant");
    const std::string sources[] = {
        CorpusFile("no-samples.oga"),
        Utf8FromPath(folder.Write("no-samples-24.wav", WavWithoutSamples(1, 24))),
        Utf8FromPath(folder.Write("no-samples-float.wav", WavWithoutSamples(3, 32))),
    };
    for (const std::string& source : sources) {
        ProgressRecord progress;
        const auto decoded = Decode(source, Utf8FromPath(destination), progress);
        ASSERT_FALSE(decoded.has_value()) << source;
        EXPECT_EQ(decoded.error(), "No sound could be decoded from " + source);
    }
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(folder.path()),
              "fm_pl_1.wav no-samples-24.wav no-samples-float.wav");
}

// Gives `frames` stereo frames of silence, and says whether its source held sound, as a
// decoder converting float samples says.
class SilentDecoder final : public Decoder {
public:
    SilentDecoder(std::int64_t frames, bool sourceHeldSound)
        : left_(frames * 4), sourceHeldSound_(sourceHeldSound) {
        format_ = {44100, 2, false};
    }
    std::int64_t Read(char* buffer, std::size_t size) override {
        const auto count = std::min(left_, static_cast<std::int64_t>(size));
        std::fill(buffer, buffer + count, '\0');
        left_ -= count;
        return count;
    }
    std::int64_t LengthInBytes() override { return kUnknownLength; }
    bool SourceHeldSound() const override { return sourceHeldSound_; }

private:
    std::int64_t left_;
    bool sourceHeldSound_;
};

// Silence converted from a source that held sound is a fault, never a chant; a silent source
// stays a silent chant (a player may mean to mute one).
TEST(DecodeToWav, SilenceFromASourceWithSoundIsRefused) {
    test::TempFolder folder;
    const fs::path destination = folder.Write("fm_pl_1.wav", "old chant");
    ProgressRecord progress;
    const auto refused = WriteDecodedWav(std::make_unique<SilentDecoder>(44100, true), "loud.wav",
                                         Utf8FromPath(destination), progress.Callback());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              "The decoded sound came out silent, though the file is not: loud.wav");
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(folder.path()), "fm_pl_1.wav");

    ASSERT_TRUE(WriteDecodedWav(std::make_unique<SilentDecoder>(44100, false), "silent.wav",
                                Utf8FromPath(destination), progress.Callback()));
    EXPECT_EQ(test::ParseWav(test::ReadBytes(destination)).data, std::string(44100 * 4, '\0'));
}

// Float WAV files give the samples they were made from: every 16-bit sample is exact in float,
// and the conversion rounds back to it. A PEAK chunk changes nothing; samples beyond full scale
// clip as ffmpeg clips them.
TEST(DecodeToWav, FloatWavGivesItsSamples) {
    test::TempFolder folder;
    const std::string tone =
        test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("tone44k.wav")))).data;
    for (const char* name : {"float-32.wav", "float-32-ffmpeg.wav", "float-32-peak.wav",
                             "float-64.wav", "float-64-ffmpeg.wav", "float-32-loud.wav"}) {
        const fs::path destination = folder / "fm_pl_1.wav";
        ProgressRecord progress;
        ASSERT_TRUE(Decode(CorpusFile(name), Utf8FromPath(destination), progress)) << name;
        const std::string samples = test::ParseWav(test::ReadBytes(destination)).data;
        EXPECT_TRUE(
            test::SamplesMatch(samples, test::ReferenceSamples(std::string(name) + ".ref.s16"), 0))
            << name;
        if (std::string_view(name) != "float-32-loud.wav") {
            EXPECT_TRUE(test::SamplesMatch(samples, tone, 0)) << name;
        }
    }
}

// The decoders skip damaged frames and pages: such a source encodes to its end. (Damage from
// half way: the first third of an Ogg Vorbis file this short is mostly its codebooks, and a
// file of which nothing is decoded is refused.)
TEST(DecodeToWav, DamagedSourcesDecodeToTheirEnd) {
    test::TempFolder folder;
    for (const char* name : {"tone.flac", "speech.ogg", "stereo-44k-cbr.mp3"}) {
        std::string bytes = test::ReadBytes(PathFromUtf8(CorpusFile(name)));
        for (std::size_t i = bytes.size() / 2; i < bytes.size(); i += 7) {
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        }
        const fs::path source = folder.Write(std::string("damaged-") + name, bytes);
        const fs::path destination = folder / "fm_pl_1.wav";
        ProgressRecord progress;
        ASSERT_TRUE(Decode(Utf8FromPath(source), Utf8FromPath(destination), progress));
        const std::string wav = test::ReadBytes(destination);
        EXPECT_EQ(test::ParseWav(wav).dataSize + 44, wav.size()) << name;
        EXPECT_FALSE(test::IsSilence(test::ParseWav(wav).data)) << name;
    }
}

TEST(DecodeToWav, MissingDestinationFolderFailsWithoutAProgressWindow) {
    test::TempFolder folder;
    ProgressRecord progress;
    EXPECT_FALSE(Decode(CorpusFile("mono-8k-mpeg25.mp3"),
                        Utf8FromPath(folder / "no sounds/fm_pl_1.wav"), progress));
    EXPECT_TRUE(progress.positions.empty());
}

#ifndef _WIN32
TEST(DecodeToWav, FailedWriteKeepsTheOldChantAndLeavesNoPartialFile) {
    test::TempFolder folder;
    const fs::path sounds = folder / "sounds";
    fs::create_directories(sounds);
    const fs::path destination = folder.Write("sounds/fm_pl_1.wav", "old chant");
    fs::permissions(sounds, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    ProgressRecord progress;
    {
        test::ActAsUnprivilegedUser nobody;
        const auto decoded =
            Decode(CorpusFile("mono-8k-mpeg25.mp3"), Utf8FromPath(destination), progress);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_NE(decoded.error().find("Permission denied"), std::string::npos) << decoded.error();
    }
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(sounds), "fm_pl_1.wav");
}

// A file system of 64 KiB mounted over a folder while it lives (root only).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const fs::path& folder) : folder_(Utf8FromPath(folder)) {
        mounted_ =
            std::system(
                ("mount -t tmpfs -o size=64k tmpfs '" + folder_ + "' 2>/dev/null").c_str()) == 0;
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem() {
        if (mounted_) {
            [[maybe_unused]] const int result = std::system(("umount '" + folder_ + "'").c_str());
        }
    }
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

TEST(DecodeToWav, FullDiskMidwayFailsAndKeepsTheOldChant) {
    test::TempFolder folder;
    const fs::path sounds = folder / "sounds";
    fs::create_directories(sounds);
    const SmallFileSystem small(sounds);
    if (!small.mounted()) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    const fs::path destination = folder.Write("sounds/fm_pl_1.wav", "old chant");
    ProgressRecord progress;
    const auto decoded =
        Decode(CorpusFile("stereo-44k-cbr.mp3"), Utf8FromPath(destination), progress);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_NE(decoded.error().find("No space left"), std::string::npos) << decoded.error();
    EXPECT_FALSE(progress.positions.empty()) << "it failed midway";
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(sounds), "fm_pl_1.wav");
}
#endif

}  // namespace
}  // namespace stadivox::audio
