#include "core/chant_install.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game_fixture.h"
#include "playable_wav.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

using test::GameFixture;

class ChantInstallTest : public testing::Test {
protected:
    GameFixture game;
    int decodings = 0;
    // MP3 sources go through this stand-in here (the audio tests use the real decoders): it
    // runs `duringDecoding`, then fails with `decodingError` or writes its own bytes.
    std::function<void()> duringDecoding = [] {};
    std::string decodingError;
    ChantDecoder decoder = [this](const std::string&,
                                  const std::string& target) -> std::expected<void, std::string> {
        ++decodings;
        duringDecoding();
        if (!decodingError.empty()) {
            return std::unexpected(decodingError);
        }
        WriteFileAtomically(PathFromUtf8(target), "RIFF decoded");
        return {};
    };

    // A ".wav" source is a WAV file the game plays unless `bytes` say otherwise; any other
    // source holds bytes that are no WAV file, so it takes the decoding road.
    std::string Source(const std::string& name, const std::string& bytes = {}) {
        const std::string content = !bytes.empty()           ? bytes
                                    : name.ends_with(".wav") ? test::PlayableWav("chant bytes")
                                                             : std::string("MPEG chant bytes");
        return Utf8FromPath(game.root.Write("music/" + name, content));
    }
    InstallResult Install(const std::string& source, const std::string& id,
                          ChantKind kind = ChantKind::Player) {
        return InstallChant(InstallRequest{source, game.Game(), id, kind}, decoder);
    }
    std::string Chant(const std::string& name) const {
        return test::ReadBytes(game.Sounds() / PathFromUtf8(name));
    }
};

InstallError ErrorOf(const InstallResult& result) {
    EXPECT_FALSE(result.has_value());
    return result ? InstallError::NoId : result.error().error;
}

TEST_F(ChantInstallTest, WavIsCopiedByteForByteAndRegistered) {
    const std::string wav = test::PlayableWav(std::string("\0\xff odd bytes", 12));
    const auto result = Install(Source("песня.wav", wav), "007");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(PathFromUtf8(result->file), game.Sounds() / "fm_pl_007.wav");
    EXPECT_TRUE(result->lineAdded);
    EXPECT_FALSE(result->convertedWav);
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(Chant("fm_pl_007.wav"), wav);
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_007\", 0, 1, 2, 0\r\n");
}

TEST_F(ChantInstallTest, TeamAndPlayerOfOneIdGiveTwoChants) {
    ASSERT_TRUE(Install(Source("a.wav", test::PlayableWav("player")), "0000000042").has_value());
    ASSERT_TRUE(Install(Source("b.wav", test::PlayableWav("team")), "0000000042", ChantKind::Team)
                    .has_value());
    EXPECT_EQ(Chant("fm_pl_0000000042.wav"), test::PlayableWav("player"));
    EXPECT_EQ(Chant("fm_tm_0000000042.wav"), test::PlayableWav("team"));
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_0000000042\", 0, 1, 2, 0\r\n"
                                    "SOUND_TEAM_CHANT, \"FM_tm_0000000042\", 0, 1, 2, 0\r\n");
}

TEST_F(ChantInstallTest, SameIdAgainReplacesTheFileAndKeepsTheList) {
    ASSERT_TRUE(Install(Source("first.wav", test::PlayableWav("first chant, the longer one")), "7")
                    .has_value());
    const std::string list = game.ListBytes();
    const auto again = Install(Source("second.wav", test::PlayableWav("second")), "7");
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->lineAdded);
    EXPECT_EQ(Chant("fm_pl_7.wav"), test::PlayableWav("second"));
    EXPECT_EQ(game.ListBytes(), list);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
}

TEST_F(ChantInstallTest, EmptyIdIsRefusedBeforeAnythingElse) {
    fs::remove(game.List());
    EXPECT_EQ(ErrorOf(Install(Source("a.wav"), "")), InstallError::NoId);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

TEST_F(ChantInstallTest, MissingListStopsBeforeAnythingIsCopied) {
    fs::remove(game.List());
    EXPECT_EQ(ErrorOf(Install(Source("a.wav"), "7")), InstallError::NoMatchSoundsList);
    EXPECT_EQ(ErrorOf(Install(Source("a.mp3"), "7")), InstallError::NoMatchSoundsList);
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

TEST_F(ChantInstallTest, OtherExtensionsInstallNothing) {
    for (const std::string_view name : {"chant.WAV", "chant.Mp3", "chant", "chant.wav.txt", ""}) {
        const std::string source = name.empty() ? std::string() : Source(std::string(name));
        const auto result = Install(source, "7");
        ASSERT_TRUE(result.has_value()) << name;
        EXPECT_EQ(result->file, "") << name;
    }
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(ChantInstallTest, FailedCopyKeepsTheOldChant) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old chant");
    fs::create_directories(game.root / "music/folder.wav");
    for (const char* source : {"music/vanished.wav", "music/folder.wav"}) {
        const auto result = Install(Utf8FromPath(game.root / source), "7");
        EXPECT_EQ(ErrorOf(result), InstallError::CopyFailed) << source;
    }
    EXPECT_EQ(Chant("fm_pl_7.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(ChantInstallTest, ListRemovedDuringTheInstallIsReportedAsMissing) {
    duringDecoding = [this] { fs::remove(game.List()); };
    EXPECT_EQ(ErrorOf(Install(Source("a.mp3"), "7")), InstallError::NoMatchSoundsList);
    EXPECT_EQ(Chant("fm_pl_7.wav"), "RIFF decoded");
}

#ifndef _WIN32
TEST_F(ChantInstallTest, SoundsFolderWithoutWriteRightsGivesCopyFailed) {
    const std::string source = Source("a.wav");
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old chant");
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.Sounds(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    InstallResult result;
    {
        test::ActAsUnprivilegedUser nobody;
        result = Install(source, "7");
    }
    EXPECT_EQ(ErrorOf(result), InstallError::CopyFailed);
    EXPECT_EQ(Chant("fm_pl_7.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
}

// A list that cannot be written: the copied WAV's road names the system's error; the MP3 road
// has always reported its decoding text for anything after the decoding.
TEST_F(ChantInstallTest, RegistrationFailureIsAValueAndLeavesTheChantFile) {
    const std::string wav = Source("a.wav");
    const std::string mp3 = Source("b.mp3");
    // Only the list is closed: the game's folders (its history, the lock file) are open.
    for (const fs::path& folder : {game.root.path(), game.root / "game", game.root / "game/data",
                                   game.Sounds(), game.List().parent_path()}) {
        fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(game.List(), fs::perms::owner_read | fs::perms::others_read);
    InstallResult fromWav;
    InstallResult fromMp3;
    {
        test::ActAsUnprivilegedUser nobody;
        fromWav = Install(wav, "7");
        fromMp3 = Install(mp3, "8");
    }
    ASSERT_EQ(ErrorOf(fromWav), InstallError::ListUpdateFailed);
    EXPECT_NE(fromWav.error().detail.find("match_sounds.cfg"), std::string::npos);
    EXPECT_NE(fromWav.error().detail.find("Permission denied"), std::string::npos);
    EXPECT_EQ(ErrorOf(fromMp3), InstallError::DecodingFailed);
    EXPECT_EQ(Chant("fm_pl_7.wav"), test::PlayableWav("chant bytes"));
    EXPECT_EQ(Chant("fm_pl_8.wav"), "RIFF decoded");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}
#endif

TEST_F(ChantInstallTest, Mp3IsDecodedAndRegistered) {
    const auto result = Install(Source("chant.mp3"), "12", ChantKind::Team);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(decodings, 1);
    EXPECT_EQ(Chant("fm_tm_12.wav"), "RIFF decoded");
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_TEAM_CHANT, \"FM_tm_12\", 0, 1, 2, 0\r\n");
}

// Whatever the name, a source the game cannot play as it is goes to the decoder: a WAV file of
// another kind is converted, never copied, and the result says so.
TEST_F(ChantInstallTest, EverySourceButAPlayableWavIsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        bool convertedWav;
    };
    std::string pcm24 = test::PlayableWav("24-bit samples");
    pcm24[34] = 24;
    std::string sixChannels = test::PlayableWav("six channels");
    sixChannels[22] = 6;
    int id = 0;
    for (const Case& c :
         {Case{"24-bit.wav", pcm24, true}, Case{"six.wav", sixChannels, true},
          Case{"empty.wav", "", true}, Case{"mpeg.wav", "\xff\xfb\x90\x64", true},
          Case{"chant.FLAC", "fLaC", false}, Case{"chant.ogg", "OggS", false},
          Case{"chant.oga", "OggS", false}, Case{"chant.Opus", "OggS", false},
          Case{"chant.webm", "\x1a\x45\xdf\xa3", false}, Case{"chant.m4a", "ftyp", false},
          Case{"chant.AAC", "\xff\xf1", false}, Case{"chant.mp4", "ftyp", false}}) {
        const std::string chantId = std::to_string(++id);
        const std::string source =
            Utf8FromPath(game.root.Write("music/" + std::string(c.name), c.bytes));
        const int before = decodings;
        const auto result = Install(source, chantId);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(decodings, before + 1) << c.name;
        EXPECT_EQ(result->convertedWav, c.convertedWav) << c.name;
        EXPECT_EQ(Chant("fm_pl_" + chantId + ".wav"), "RIFF decoded") << c.name;
    }
}

// A source that cannot be decoded replaces no chant and adds no line, whatever its kind.
TEST_F(ChantInstallTest, UndecodableSourceReplacesNothing) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("old chant"));
    decodingError = "No audio that Stadivox can decode";
    for (const char* name : {"float.wav", "chant.webm", "chant.m4a", "chant.mp3"}) {
        const auto result = Install(Source(name, "no audio here"), "7");
        EXPECT_EQ(ErrorOf(result), InstallError::DecodingFailed) << name;
        EXPECT_EQ(result.error().detail, decodingError) << name;
    }
    EXPECT_EQ(Chant("fm_pl_7.wav"), test::PlayableWav("old chant"));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(ChantInstallTest, FailedDecodingRegistersNothing) {
    decodingError = "decoder failed";
    const auto result = Install(Source("chant.mp3"), "12");
    EXPECT_EQ(ErrorOf(result), InstallError::DecodingFailed);
    EXPECT_EQ(result.error().detail, "decoder failed");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

}  // namespace
}  // namespace stadivox
