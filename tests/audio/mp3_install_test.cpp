#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio_corpus.h"
#include "core/chant_install.h"
#include "gui/encoding_progress_dialog.h"
#include "game_folder.h"
#include "unprivileged.h"
#include "wav_file.h"

namespace stadivox {
namespace {

// The real progress window, with a hook into the event rounds of an encoding.
class HookedProgress final : public audio::ProgressDisplay {
public:
    void ShowWithoutWaiting() override { window.ShowWithoutWaiting(); }
    void SetPosition(int percent) override { window.SetPosition(percent); }
    void Hide() override { window.Hide(); }
    void ProcessPendingEvents() override {
        window.ProcessPendingEvents();
        duringEncoding();
    }

    audio::EncodingProgressDialog window;
    std::function<void()> duringEncoding = [] {};
};

class Mp3InstallTest : public testing::Test {
protected:
    test::GameFolder game;
    HookedProgress progress;
    audio::ProgressWindowEncoder encoder{progress};
    ChantInstaller installer{game.Context(), encoder};

    void Select(const std::string& source) {
        game.mainWindow.selectedFilePath = Utf8FromPath(game.root / "music/chant.mp3");
        fs::create_directories(game.root / "music");
        fs::copy_file(PathFromUtf8(source), game.root / "music/chant.mp3",
                      fs::copy_options::overwrite_existing);
    }
};

TEST_F(Mp3InstallTest, DecodesAndRegisters) {
    Select(test::CorpusFile("mono-22k-mpeg2.mp3"));
    game.dialog.id = "007";
    game.dialog.kind = ChantKind::Team;
    installer.Button1Click();
    const test::WavFile wav = test::ParseWav(test::ReadBytes(game.Sounds() / "fm_tm_007.wav"));
    EXPECT_EQ(wav.sampleRate, 22050u);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_TEAM_CHANT, \"FM_tm_007\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(game.messages.shown.empty());
    EXPECT_FALSE(game.dialog.open);
    EXPECT_EQ(progress.window.window(), nullptr);
}

TEST_F(Mp3InstallTest, FileWithoutAudioShowsErrorToWawAndChangesNothing) {
    game.root.Write("game/data/sounds/fm_pl_5.wav", "old chant");
    game.root.Write("music/chant.mp3", "SOUND_PLAYER_CHANT is no sound");
    game.mainWindow.selectedFilePath = Utf8FromPath(game.root / "music/chant.mp3");
    game.dialog.id = "5";
    installer.Button1Click();
    ASSERT_EQ(game.messages.shown.size(), 1u);
    EXPECT_EQ(game.messages.shown[0].key, TextKey::ErrorToWaw);
    EXPECT_EQ(game.messages.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(game.dialog.open);
    EXPECT_EQ(game.dialog.id, "5");
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_5.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_5.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(Mp3InstallTest, ListVanishingDuringDecodingIsReportedAsMissing) {
    Select(test::CorpusFile("mono-8k-mpeg25.mp3"));
    game.dialog.id = "5";
    // The list vanishes while the file is decoded and a folder takes its name.
    progress.duringEncoding = [&] {
        if (fs::is_regular_file(game.List())) {
            fs::remove(game.List());
            fs::create_directory(game.List());
            game.root.Write("game/data/match events/match_sounds.cfg/x", "");
        }
    };
    installer.Button1Click();
    // AddMatchSound reports the missing list itself; the chant file stays.
    ASSERT_EQ(game.messages.shown.size(), 1u);
    EXPECT_EQ(game.messages.shown[0].key, TextKey::ErrorFile);
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_5.wav"));
}

#ifndef _WIN32
TEST_F(Mp3InstallTest, RegistrationFailureShowsErrorToWawAndKeepsTheFile) {
    Select(test::CorpusFile("mono-8k-mpeg25.mp3"));
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.Sounds(), fs::perms::all);
    fs::permissions(game.List(), fs::perms::owner_read | fs::perms::others_read);
    game.dialog.id = "5";
    {
        test::ActAsUnprivilegedUser nobody;
        installer.Button1Click();
    }
    ASSERT_EQ(game.messages.shown.size(), 1u);
    EXPECT_EQ(game.messages.shown[0].key, TextKey::ErrorToWaw);
    EXPECT_TRUE(game.dialog.open);
    EXPECT_EQ(game.dialog.id, "5");
    EXPECT_GT(fs::file_size(game.Sounds() / "fm_pl_5.wav"), 44u);
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}
#endif

TEST_F(Mp3InstallTest, SecondConfirmWhileDecodingIsRefused) {
    Select(test::CorpusFile("stereo-44k-cbr.mp3"));
    game.dialog.id = "1";
    int confirms = 0;
    progress.duringEncoding = [&] {
        if (confirms++ == 3) {
            game.dialog.id = "2";  // typed meanwhile: reaches neither file nor list
            installer.Button1Click();
        }
    };
    installer.Button1Click();
    EXPECT_GT(confirms, 3);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_1.wav");
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_1\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(game.messages.shown.empty());
}

}  // namespace
}  // namespace stadivox
