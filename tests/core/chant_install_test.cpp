#include "core/chant_install.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "game_folder.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

using test::GameFolder;

const std::string kPlayer7 = R"(SOUND_PLAYER_CHANT, "FM_pl_7", 0, 1, 2, 0)";

// Until the decoder is part of these tests, MP3 sources go through this stand-in: it runs
// `action` and then writes its own bytes to the destination.
struct ScriptedEncoder final : WavEncoder {
    std::function<void()> action = [] {};
    int calls = 0;
    void EncodeToWav(const std::string& destination, const std::string&) override {
        ++calls;
        action();
        WriteFileAtomically(PathFromUtf8(destination), "RIFF decoded");
    }
};

class ChantInstallerTest : public testing::Test {
protected:
    GameFolder game;
    ScriptedEncoder encoder;
    ChantInstaller installer{game.Context(), encoder};

    void Select(const std::string& name, const std::string& bytes = "RIFF chant bytes") {
        game.mainWindow.selectedFilePath = Utf8FromPath(game.root.Write("music/" + name, bytes));
    }
    std::string Chant(const std::string& name) const {
        return test::ReadBytes(game.Sounds() / PathFromUtf8(name));
    }
    void ExpectOneMessage(TextKey key, MessageIcon icon) const {
        game.messages.ExpectOnly(key, icon, game.texts);
    }
};

TEST_F(ChantInstallerTest, WavIsCopiedByteForByteAndRegistered) {
    Select("песня.wav", std::string("RIFF\0\xff odd bytes", 16));
    game.dialog.id = "007";
    installer.Button1Click();
    EXPECT_EQ(Chant("fm_pl_007.wav"), std::string("RIFF\0\xff odd bytes", 16));
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_007\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(game.messages.shown.empty());
    EXPECT_FALSE(game.dialog.open);
    EXPECT_EQ(game.dialog.id, "");
}

TEST_F(ChantInstallerTest, TeamAndPlayerOfOneIdGiveTwoChants) {
    Select("a.wav", "player");
    game.dialog.id = "0000000042";
    installer.Button1Click();
    Select("b.wav", "team");
    game.dialog.id = "0000000042";
    game.dialog.kind = ChantKind::Team;
    installer.Button1Click();
    EXPECT_EQ(Chant("fm_pl_0000000042.wav"), "player");
    EXPECT_EQ(Chant("fm_tm_0000000042.wav"), "team");
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_0000000042\", 0, 1, 2, 0\r\n"
                                    "SOUND_TEAM_CHANT, \"FM_tm_0000000042\", 0, 1, 2, 0\r\n");
}

TEST_F(ChantInstallerTest, SameIdAgainReplacesTheFileAndKeepsTheList) {
    Select("first.wav", "first chant, the longer one");
    game.dialog.id = "7";
    installer.Button1Click();
    const std::string list = game.ListBytes();
    Select("second.wav", "second");
    game.dialog.id = "7";
    installer.Button1Click();
    EXPECT_EQ(Chant("fm_pl_7.wav"), "second");
    EXPECT_EQ(game.ListBytes(), list);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
}

TEST_F(ChantInstallerTest, EmptyIdIsRefusedAndTheDialogStays) {
    Select("a.wav");
    installer.Button1Click();
    ExpectOneMessage(TextKey::IDNIL, MessageIcon::Information);
    EXPECT_TRUE(game.dialog.open);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(ChantInstallerTest, MissingListStopsBeforeAnythingIsCopied) {
    Select("a.wav");
    game.dialog.id = "7";
    fs::remove(game.List());
    installer.Button1Click();
    ExpectOneMessage(TextKey::ErrorFile, MessageIcon::Information);
    EXPECT_FALSE(game.dialog.open);
    EXPECT_EQ(game.dialog.id, "");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

TEST_F(ChantInstallerTest, OtherExtensionsInstallNothingAndCloseQuietly) {
    for (const std::string_view name : {"chant.WAV", "chant.Mp3", "chant", "chant.wav.txt", ""}) {
        game.mainWindow.selectedFilePath.clear();
        if (!name.empty()) {
            Select(std::string(name));
        }
        game.dialog = {};
        game.dialog.id = "7";
        installer.Button1Click();
        EXPECT_TRUE(game.messages.shown.empty()) << name;
        EXPECT_FALSE(game.dialog.open) << name;
        EXPECT_EQ(game.dialog.id, "") << name;
    }
    EXPECT_EQ(encoder.calls, 0);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(ChantInstallerTest, FailedCopyKeepsTheOldChantAndTheDialog) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old chant");
    game.dialog.id = "7";
    fs::create_directories(game.root / "music/folder.wav");
    for (const char* source : {"music/vanished.wav", "music/folder.wav"}) {
        game.messages.shown.clear();
        game.mainWindow.selectedFilePath = Utf8FromPath(game.root / source);
        installer.Button1Click();
        ExpectOneMessage(TextKey::ErrorCopy, MessageIcon::Error);
        EXPECT_TRUE(game.dialog.open);
        EXPECT_EQ(game.dialog.id, "7");
    }
    EXPECT_EQ(Chant("fm_pl_7.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

#ifndef _WIN32
TEST_F(ChantInstallerTest, SoundsFolderWithoutWriteRightsGivesErrorCopy) {
    Select("a.wav");
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old chant");
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.Sounds(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    game.dialog.id = "7";
    {
        test::ActAsUnprivilegedUser nobody;
        installer.Button1Click();
    }
    ExpectOneMessage(TextKey::ErrorCopy, MessageIcon::Error);
    EXPECT_EQ(Chant("fm_pl_7.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
}

TEST_F(ChantInstallerTest, RegistrationFailureEscapesAndLeavesTheCopiedFile) {
    Select("a.wav");
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.Sounds(), fs::perms::all);
    fs::permissions(game.List(), fs::perms::owner_read | fs::perms::others_read);
    game.dialog.id = "7";
    {
        test::ActAsUnprivilegedUser nobody;
        EXPECT_THROW(installer.Button1Click(), FileSystemError);
    }
    EXPECT_EQ(Chant("fm_pl_7.wav"), "RIFF chant bytes");
    EXPECT_TRUE(game.dialog.open);
    EXPECT_EQ(game.dialog.id, "7");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}
#endif

TEST_F(ChantInstallerTest, Mp3IsEncodedAndRegistered) {
    Select("chant.mp3");
    game.dialog.id = "12";
    game.dialog.kind = ChantKind::Team;
    installer.Button1Click();
    EXPECT_EQ(Chant("fm_tm_12.wav"), "RIFF decoded");
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_TEAM_CHANT, \"FM_tm_12\", 0, 1, 2, 0\r\n");
    EXPECT_FALSE(game.dialog.open);
}

TEST_F(ChantInstallerTest, Mp3FailuresShowErrorToWawAndKeepTheDialog) {
    Select("chant.mp3");
    game.dialog.id = "12";
    encoder.action = [] { throw std::runtime_error("decoder failed"); };
    installer.Button1Click();
    ExpectOneMessage(TextKey::ErrorToWaw, MessageIcon::Error);
    EXPECT_TRUE(game.dialog.open);
    EXPECT_EQ(game.dialog.id, "12");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
    EXPECT_FALSE(installer.IsEncoding());
}

TEST_F(ChantInstallerTest, ConfirmWhileEncodingIsRefused) {
    Select("chant.mp3");
    game.dialog.id = "12";
    encoder.action = [&] {
        game.dialog.id = "99";
        installer.Button1Click();
    };
    installer.Button1Click();
    EXPECT_EQ(encoder.calls, 1);
    EXPECT_TRUE(game.messages.shown.empty());
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_12.wav");
    EXPECT_NE(game.ListBytes().find("FM_pl_12"), std::string::npos);
    EXPECT_EQ(game.ListBytes().find("FM_pl_99"), std::string::npos);
}

}  // namespace
}  // namespace stadivox
