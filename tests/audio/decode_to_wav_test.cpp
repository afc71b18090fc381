#include "audio/decode_to_wav.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "gui/encoding_progress_dialog.h"
#include "temp_folder.h"
#include "unprivileged.h"
#include "wav_file.h"

namespace stadivox::audio {
namespace {

using test::CorpusFile;

// Keeps what the encoder did with its progress display, and shows the real window meanwhile.
class RecordingProgress final : public ProgressDisplay {
public:
    void ShowWithoutWaiting() override {
        events.push_back("show");
        window.ShowWithoutWaiting();
    }
    void SetPosition(int percent) override {
        positions.push_back(percent);
        window.SetPosition(percent);
        const QProgressDialog* shown = window.window();
        visibleThroughout = visibleThroughout && shown != nullptr && shown->isVisible() &&
                            shown->windowTitle() == "Encoding to waw..." && shown->minimum() == 0 &&
                            shown->maximum() == 100;
    }
    void Hide() override {
        events.push_back("hide");
        window.Hide();
    }
    void ProcessPendingEvents() override {
        ++eventRounds;
        window.ProcessPendingEvents();
        onEvents();
    }

    EncodingProgressDialog window;
    std::vector<std::string> events;
    std::vector<int> positions;
    int eventRounds = 0;
    bool visibleThroughout = true;
    std::function<void()> onEvents = [] {};
};

struct ReferenceCase {
    const char* name;
    const char* file;
    std::uint16_t channels;
    std::uint32_t rate;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.file;
}

class EncoderReferenceTest : public testing::TestWithParam<ReferenceCase> {};

// The decoded samples equal those of mpg123 -w, and the 44-byte header describes them.
TEST_P(EncoderReferenceTest, WritesWhatTheReferenceDecoderWrites) {
    const ReferenceCase& c = GetParam();
    test::TempFolder folder;
    const std::string destination = Utf8FromPath(folder / "fm_pl_1.wav");
    RecordingProgress progress;
    EncodeToWav(destination, CorpusFile(c.file), progress);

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
    Corpus, EncoderReferenceTest,
    testing::Values(ReferenceCase{"StereoCbr", "stereo-44k-cbr.mp3", 2, 44100},
                    ReferenceCase{"Mpeg2Mono", "mono-22k-mpeg2.mp3", 1, 22050},
                    ReferenceCase{"Mpeg25", "mono-8k-mpeg25.mp3", 1, 8000},
                    ReferenceCase{"VbrWithLameHeader", "stereo-vbr-lame.mp3", 2, 44100},
                    ReferenceCase{"LargeTags", "tagged-id3v2-id3v1.mp3", 2, 32000},
                    ReferenceCase{"LayerTwoNamedMp3", "layer2-named.mp3", 2, 44100},
                    ReferenceCase{"Truncated", "truncated.mp3", 2, 44100}),
    test::CaseName());

TEST(Encoder, OtherFormatsAreDecodedByContent) {
    test::TempFolder folder;
    RecordingProgress progress;
    const std::string wavNamedMp3 = Utf8FromPath(folder / "a.wav");
    EncodeToWav(wavNamedMp3, CorpusFile("wav-named.mp3"), progress);
    EXPECT_TRUE(test::ParseWav(test::ReadBytes(PathFromUtf8(wavNamedMp3))).data ==
                test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("tone44k.wav")))).data);

    const std::string eightBit = Utf8FromPath(folder / "b.wav");
    EncodeToWav(eightBit, CorpusFile("pcm-u8.wav"), progress);
    const test::WavFile wav = test::ParseWav(test::ReadBytes(PathFromUtf8(eightBit)));
    EXPECT_EQ(wav.bitsPerSample, 8);
    EXPECT_EQ(wav.blockAlign, 2);
    EXPECT_EQ(wav.byteRate, 2u * 44100);
    EXPECT_TRUE(wav.data ==
                test::ParseWav(test::ReadBytes(PathFromUtf8(CorpusFile("pcm-u8.wav")))).data);
}

TEST(Encoder, ReplacesAnExistingFileCompletely) {
    test::TempFolder folder;
    const fs::path destination = folder.Write("fm_pl_1.wav", std::string(3'000'000, 'x'));
    RecordingProgress progress;
    EncodeToWav(Utf8FromPath(destination), CorpusFile("mono-8k-mpeg25.mp3"), progress);
    const std::string bytes = test::ReadBytes(destination);
    EXPECT_EQ(test::ParseWav(bytes).dataSize + 44, bytes.size());
    EXPECT_EQ(bytes.find("xxxx"), std::string::npos);
}

TEST(Encoder, ShowsProgressBlockByBlock) {
    test::TempFolder folder;
    RecordingProgress progress;
    const std::string destination = Utf8FromPath(folder / "fm_pl_1.wav");
    EncodeToWav(destination, CorpusFile("stereo-44k-cbr.mp3"), progress);
    const std::size_t dataSize = fs::file_size(PathFromUtf8(destination)) - 44;

    EXPECT_EQ(progress.events, (std::vector<std::string>{"show", "hide"}));
    EXPECT_TRUE(progress.visibleThroughout);
    EXPECT_EQ(progress.window.window(), nullptr) << "the window is gone after the encoding";
    // One round of events per 10000-byte block, and one more for the empty fetch at the end.
    EXPECT_EQ(static_cast<std::size_t>(progress.eventRounds), (dataSize + 9999) / 10000 + 1);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_LT(progress.positions.front(), 5);
    EXPECT_EQ(progress.positions.back(), 100);
}

TEST(Encoder, SourceWithoutAudioFailsBeforeAnythingIsWritten) {
    test::TempFolder folder;
    const fs::path destination = folder.Write("fm_pl_1.wav", "old chant");
    const std::string sources[] = {Utf8FromPath(folder.Write("text.mp3", "not audio at all")),
                                   Utf8FromPath(folder / "missing.mp3"),
                                   Utf8FromPath(folder.path())};
    for (const std::string& source : sources) {
        RecordingProgress progress;
        EXPECT_THROW(EncodeToWav(Utf8FromPath(destination), source, progress), EncodingError);
        EXPECT_TRUE(progress.events.empty()) << "no progress window for " << source;
    }
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(folder.path()), "fm_pl_1.wav text.mp3");
}

// The decoders skip damaged frames and pages: such a source encodes to its end.
TEST(Encoder, DamagedSourcesDecodeToTheirEnd) {
    test::TempFolder folder;
    for (const char* name : {"tone.flac", "speech.ogg", "stereo-44k-cbr.mp3"}) {
        std::string bytes = test::ReadBytes(PathFromUtf8(CorpusFile(name)));
        for (std::size_t i = bytes.size() / 3; i < bytes.size(); i += 7) {
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        }
        const fs::path source = folder.Write(std::string("damaged-") + name, bytes);
        const fs::path destination = folder / "fm_pl_1.wav";
        RecordingProgress progress;
        EncodeToWav(Utf8FromPath(destination), Utf8FromPath(source), progress);
        const std::string wav = test::ReadBytes(destination);
        EXPECT_EQ(test::ParseWav(wav).dataSize + 44, wav.size()) << name;
    }
}

TEST(Encoder, MissingDestinationFolderFailsWithoutAProgressWindow) {
    test::TempFolder folder;
    RecordingProgress progress;
    EXPECT_THROW(EncodeToWav(Utf8FromPath(folder / "no sounds/fm_pl_1.wav"),
                             CorpusFile("mono-8k-mpeg25.mp3"), progress),
                 FileSystemError);
    EXPECT_TRUE(progress.events.empty());
}

#ifndef _WIN32
TEST(Encoder, FailedWriteKeepsTheOldChantAndLeavesNoPartialFile) {
    test::TempFolder folder;
    const fs::path sounds = folder / "sounds";
    fs::create_directories(sounds);
    const fs::path destination = folder.Write("sounds/fm_pl_1.wav", "old chant");
    fs::permissions(sounds, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    RecordingProgress progress;
    {
        test::ActAsUnprivilegedUser nobody;
        EXPECT_THROW(
            EncodeToWav(Utf8FromPath(destination), CorpusFile("mono-8k-mpeg25.mp3"), progress),
            FileSystemError);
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

TEST(Encoder, FullDiskMidwayFailsAndKeepsTheOldChant) {
    test::TempFolder folder;
    const fs::path sounds = folder / "sounds";
    fs::create_directories(sounds);
    const SmallFileSystem small(sounds);
    if (!small.mounted()) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    const fs::path destination = folder.Write("sounds/fm_pl_1.wav", "old chant");
    RecordingProgress progress;
    EXPECT_THROW(EncodeToWav(Utf8FromPath(destination), CorpusFile("stereo-44k-cbr.mp3"), progress),
                 FileSystemError);
    EXPECT_EQ(progress.events, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(test::ReadBytes(destination), "old chant");
    EXPECT_EQ(test::ListFolder(sounds), "fm_pl_1.wav");
}
#endif

}  // namespace
}  // namespace stadivox::audio
