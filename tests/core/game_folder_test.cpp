#include "core/game_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "temp_folder.h"

namespace stadivox {
namespace {

#ifdef _WIN32
TEST(GameFolderPaths, SeparatorAppendedOnlyWhenMissing) {
    EXPECT_EQ(WithTrailingSeparator("C:\\Games\\FM"), "C:\\Games\\FM\\");
    EXPECT_EQ(WithTrailingSeparator("C:\\Games\\FM\\"), "C:\\Games\\FM\\");
    EXPECT_EQ(WithTrailingSeparator("C:/Games/FM/"), "C:/Games/FM/");
    EXPECT_EQ(WithTrailingSeparator("c:"), "c:\\");
}

TEST(GameFolderPaths, GameFilesUseBackslashes) {
    EXPECT_EQ(GameFolder("C:\\FM").MatchSoundsList(),
              "C:\\FM\\data\\match events\\match_sounds.cfg");
    EXPECT_EQ(GameFolder("D:\\Игры\\FM 2009").SoundsFolder(), "D:\\Игры\\FM 2009\\data\\sounds\\");
    EXPECT_EQ(GameFolder("D:/FM/").ChantFile(ChantKind::Team, "07"),
              "D:/FM/data\\sounds\\fm_tm_07.wav");
}

TEST(GameFolderPaths, ExtensionStopsAtSeparatorsAndDriveColon) {
    EXPECT_EQ(ExtensionOf("C:\\music\\chant.mp3"), ".mp3");
    EXPECT_EQ(ExtensionOf("C:\\music.d\\chant"), "");
    EXPECT_EQ(ExtensionOf("C:chant"), "");
    EXPECT_EQ(ExtensionOf("C:\\a.b\\c.tar.WAV"), ".WAV");
}

TEST(GameFolderPaths, LimitCountsUtf16Units) {
    EXPECT_FALSE(ExceedsPathLimit(std::string(259, 'a')));
    EXPECT_TRUE(ExceedsPathLimit(std::string(260, 'a')));
    std::string cyrillic;
    for (int i = 0; i < 259; ++i) {
        cyrillic += "Ж";
    }
    EXPECT_FALSE(ExceedsPathLimit(cyrillic)) << "two bytes, one UTF-16 unit each";
}
#else
TEST(GameFolderPaths, SeparatorAppendedOnlyWhenMissing) {
    EXPECT_EQ(WithTrailingSeparator("/games/fm"), "/games/fm/");
    EXPECT_EQ(WithTrailingSeparator("/games/fm/"), "/games/fm/");
    EXPECT_EQ(WithTrailingSeparator("/games/fm\\"), "/games/fm\\/");
}

TEST(GameFolderPaths, GameFilesUseSlashes) {
    EXPECT_EQ(GameFolder("/fm").MatchSoundsList(), "/fm/data/match events/match_sounds.cfg");
    EXPECT_EQ(GameFolder("/fm/").SoundsFolder(), "/fm/data/sounds/") << "no second separator";
    EXPECT_EQ(GameFolder("/fm").ChantFile(ChantKind::Player, "007"),
              "/fm/data/sounds/fm_pl_007.wav");
}

TEST(GameFolderPaths, ExtensionIsTheNamesLastDotOn) {
    EXPECT_EQ(ExtensionOf("/music/chant.mp3"), ".mp3");
    EXPECT_EQ(ExtensionOf("/music/chant.tar.WAV"), ".WAV");
    EXPECT_EQ(ExtensionOf("/music.d/chant"), "");
    EXPECT_EQ(ExtensionOf("/music/.wav"), ".wav");
    EXPECT_EQ(ExtensionOf(""), "");
}

TEST(GameFolderPaths, LimitCountsBytes) {
    EXPECT_FALSE(ExceedsPathLimit(std::string(4095, 'a')));
    EXPECT_TRUE(ExceedsPathLimit(std::string(4096, 'a')));
}
#endif

std::optional<SoundsFolderError> ErrorOf(
    const std::expected<GameFolder, SoundsFolderError>& result) {
    return result ? std::nullopt : std::optional(result.error());
}

TEST(SoundsFolder, IsMadeInsideAnExistingGameFolder) {
    test::TempFolder root;
    fs::create_directories(root / "FM 2009");
    const auto game = PrepareSoundsFolder(Utf8FromPath(root / "FM 2009"));
    ASSERT_TRUE(game.has_value());
    EXPECT_TRUE(fs::is_directory(root / "FM 2009/data/sounds"));
    EXPECT_EQ(game->text(), Utf8FromPath(root / "FM 2009"));
    EXPECT_TRUE(PrepareSoundsFolder(Utf8FromPath(root / "FM 2009")).has_value()) << "made once";
}

TEST(SoundsFolder, FolderThatIsNoGameFolderIsRefused) {
    test::TempFolder root;
    root.Write("a file", "");
    for (const std::string& text : {Utf8FromPath(root / "gone"), Utf8FromPath(root / "a file"),
                                    std::string("not a path at all"), std::string()}) {
        EXPECT_EQ(ErrorOf(PrepareSoundsFolder(text)), SoundsFolderError::NoGameFolder) << text;
    }
    EXPECT_FALSE(fs::exists(root / "gone"));
}

TEST(SoundsFolder, SoundsFolderThatCannotBeMadeIsReported) {
    test::TempFolder root;
    root.Write("FM/data", "a file where the folder should be");
    EXPECT_EQ(ErrorOf(PrepareSoundsFolder(Utf8FromPath(root / "FM"))),
              SoundsFolderError::CannotCreate);
}

}  // namespace
}  // namespace stadivox
