// The preview really reaches the default output: the sound server's monitor of its output is
// recorded while the program plays, and measured.
#include <gtest/gtest.h>

#include "audio_corpus.h"
#include "program_fixture.h"
#include "sound_monitor.h"

namespace stadivox {
namespace {

using namespace qt;

using test::RecordPeak;

constexpr int kSilence = test::kSilentPeak;
constexpr int kAudible = test::kAudiblePeak;

class Preview : public test::ProgramFixture {
protected:
    Preview() {
        music.Write("tone.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
        music.Write("speech.mp3",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("stereo-44k-cbr.mp3"))));
        music.Write("broken.mp3", "no sound in here");
        Start();
        Folders()->MoveTo(music.path());
    }

    void Click(const QString& file) {
        const auto items = Files()->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        Files()->scrollToItem(items.front());
        QCoreApplication::processEvents();
        QTest::mouseClick(Files()->viewport(), Qt::LeftButton, {},
                          Files()->visualItemRect(items.front()).center());
    }

    test::TempFolder music;
};

TEST_F(Preview, ClickPlaysAndUncheckingStops) {
    Click("tone.wav");
    EXPECT_GT(RecordPeak(), kAudible);
    QTest::mouseClick(PlayCheck(), Qt::LeftButton);
    ASSERT_FALSE(PlayCheck()->isChecked());
    QTest::qWait(300);
    EXPECT_LT(RecordPeak(), kSilence) << "unchecking stops the file";
    Click("speech.mp3");
    EXPECT_LT(RecordPeak(), kSilence) << "nothing plays while the box is unchecked";
}

TEST_F(Preview, NameInAnOldCodePagePlays) {
    music.Write("\xd2\xee\xed.wav",  // "Тон.wav" in Windows-1251
                test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    Folders()->MoveTo(music.path());
    Click(QString::fromUtf8("Тон.wav"));
    EXPECT_GT(RecordPeak(), kAudible);
}

TEST_F(Preview, AnotherFileReplacesThePlayingOne) {
    Click("speech.mp3");
    Click("tone.wav");
    EXPECT_TRUE(running->player().IsPlaying());
    // The speech is gone: what plays now is the tone's steady loudness.
    EXPECT_GT(RecordPeak(4410), kAudible);
}

TEST_F(Preview, FileThatCannotBeDecodedStaysSilent) {
    Click("tone.wav");
    Click("broken.mp3");
    EXPECT_FALSE(running->player().IsPlaying());
    QTest::qWait(300);
    EXPECT_LT(RecordPeak(), kSilence);
    EXPECT_TRUE(messages.shown.empty());
}

// The player on its own, on the same output: stopping ends the sound, and a player that ends
// while it plays stops first.
TEST(PreviewPlayer, PlaysStopsAndEndsCleanly) {
    auto output = audio::QtAudioOutput::OpenDefault();
    ASSERT_NE(output, nullptr) << "needs a sound server; ./scripts/test starts one";
    {
        audio::PreviewPlayer player(std::move(output));
        EXPECT_FALSE(player.IsPlaying());
        ASSERT_TRUE(player.Play(test::CorpusFile("tone44k.wav")));
        QTest::qWait(100);
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_GT(RecordPeak(4410), kAudible);
        player.Stop();
        EXPECT_FALSE(player.IsPlaying());
        QTest::qWait(300);
        EXPECT_LT(RecordPeak(), kSilence);
        EXPECT_FALSE(player.Play(test::CorpusFile("missing.mp3")));
        ASSERT_TRUE(player.Play(test::CorpusFile("tone44k.wav")));
    }
    QTest::qWait(300);
    EXPECT_LT(RecordPeak(), kSilence) << "the player's end stopped its sound";
}

}  // namespace
}  // namespace stadivox
