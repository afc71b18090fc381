// The installation of MP3 sources with the real decoders behind it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "audio/decode_to_wav.h"
#include "audio_corpus.h"
#include "core/chant_install.h"
#include "game_fixture.h"
#include "unprivileged.h"
#include "wav_file.h"

namespace stadivox {
namespace {

class Mp3InstallTest : public testing::Test {
protected:
    test::GameFixture game;
    // Runs in every progress report, as the windows' events do in the program.
    std::function<void()> duringDecoding = [] {};
    ChantDecoder decoder = [this](const std::string& source, const std::string& target) {
        return audio::DecodeToWav(source, target, [this](int) { duringDecoding(); });
    };

    std::string Source(const std::string& corpusFile) {
        fs::create_directories(game.root / "music");
        fs::copy_file(PathFromUtf8(test::CorpusFile(corpusFile)), game.root / "music/chant.mp3",
                      fs::copy_options::overwrite_existing);
        return Utf8FromPath(game.root / "music/chant.mp3");
    }
    InstallResult Install(const std::string& source, const std::string& id,
                          ChantKind kind = ChantKind::Player) {
        return InstallChant(InstallRequest{source, game.Game(), id, kind}, decoder);
    }
};

TEST_F(Mp3InstallTest, DecodesAndRegisters) {
    const auto result = Install(Source("mono-22k-mpeg2.mp3"), "007", ChantKind::Team);
    ASSERT_TRUE(result.has_value());
    const test::WavFile wav = test::ParseWav(test::ReadBytes(game.Sounds() / "fm_tm_007.wav"));
    EXPECT_EQ(wav.sampleRate, 22050u);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_TEAM_CHANT, \"FM_tm_007\", 0, 1, 2, 0\r\n");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_tm_007.wav");
}

TEST_F(Mp3InstallTest, FileWithoutAudioFailsAndChangesNothing) {
    game.root.Write("game/data/sounds/fm_pl_5.wav", "old chant");
    const fs::path source = game.root.Write("music/chant.mp3", "SOUND_PLAYER_CHANT is no sound");
    const auto result = Install(Utf8FromPath(source), "5");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error, InstallError::DecodingFailed);
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_5.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_5.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(Mp3InstallTest, ListVanishingDuringDecodingIsReportedAsMissing) {
    // The list vanishes while the file is decoded and a folder takes its name.
    duringDecoding = [&] {
        if (fs::is_regular_file(game.List())) {
            fs::remove(game.List());
            fs::create_directory(game.List());
            game.root.Write("game/data/match events/match_sounds.cfg/x", "");
        }
    };
    const auto result = Install(Source("mono-8k-mpeg25.mp3"), "5");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error, InstallError::NoMatchSoundsList);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "") << "no chant goes in without its list";
}

#ifndef _WIN32
// The decoded chant does not go in when its line cannot follow: the failure is the list's.
TEST_F(Mp3InstallTest, RegistrationFailureChangesNothing) {
    const std::string source = Source("mono-8k-mpeg25.mp3");
    // Only the list is closed: the game's folders (its history, the lock file) are open.
    for (const fs::path& folder : {game.root.path(), game.root / "game", game.root / "game/data",
                                   game.Sounds(), game.List().parent_path()}) {
        fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(game.List(), fs::perms::owner_read | fs::perms::others_read);
    InstallResult result;
    {
        test::ActAsUnprivilegedUser nobody;
        result = Install(source, "5");
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error, InstallError::ListUpdateFailed);
    EXPECT_NE(result.error().detail.find("Permission denied"), std::string::npos);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}
#endif

}  // namespace
}  // namespace stadivox
