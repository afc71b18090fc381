#include "core/game_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace stadivox {
namespace {

#ifdef _WIN32
TEST(Paths, SeparatorAppendedOnlyWhenMissing) {
    EXPECT_EQ(WithTrailingSeparator("C:\\Games\\FM"), "C:\\Games\\FM\\");
    EXPECT_EQ(WithTrailingSeparator("C:\\Games\\FM\\"), "C:\\Games\\FM\\");
    EXPECT_EQ(WithTrailingSeparator("C:/Games/FM/"), "C:/Games/FM/");
    EXPECT_EQ(WithTrailingSeparator("c:"), "c:\\");
}

TEST(Paths, GameFilesUseBackslashes) {
    EXPECT_EQ(MatchSoundsListPath("C:\\FM"), "C:\\FM\\data\\match events\\match_sounds.cfg");
    EXPECT_EQ(WithTrailingSeparator("D:\\Игры\\FM 2009") + std::string(kSoundsFolder),
              "D:\\Игры\\FM 2009\\data\\sounds\\");
}

TEST(Paths, ExtensionStopsAtSeparatorsAndDriveColon) {
    EXPECT_EQ(ExtensionOf("C:\\music\\chant.mp3"), ".mp3");
    EXPECT_EQ(ExtensionOf("C:\\music.d\\chant"), "");
    EXPECT_EQ(ExtensionOf("C:chant"), "");
    EXPECT_EQ(ExtensionOf("C:\\a.b\\c.tar.WAV"), ".WAV");
}

TEST(Paths, LimitCountsUtf16Units) {
    EXPECT_FALSE(ExceedsPathLimit(std::string(259, 'a')));
    EXPECT_TRUE(ExceedsPathLimit(std::string(260, 'a')));
    std::string cyrillic;
    for (int i = 0; i < 259; ++i) {
        cyrillic += "Ж";
    }
    EXPECT_FALSE(ExceedsPathLimit(cyrillic)) << "two bytes, one UTF-16 unit each";
}
#else
TEST(Paths, SeparatorAppendedOnlyWhenMissing) {
    EXPECT_EQ(WithTrailingSeparator("/games/fm"), "/games/fm/");
    EXPECT_EQ(WithTrailingSeparator("/games/fm/"), "/games/fm/");
    EXPECT_EQ(WithTrailingSeparator("/games/fm\\"), "/games/fm\\/");
}

TEST(Paths, GameFilesUseSlashes) {
    EXPECT_EQ(MatchSoundsListPath("/fm"), "/fm/data/match events/match_sounds.cfg");
}

TEST(Paths, ExtensionIsTheNamesLastDotOn) {
    EXPECT_EQ(ExtensionOf("/music/chant.mp3"), ".mp3");
    EXPECT_EQ(ExtensionOf("/music/chant.tar.WAV"), ".WAV");
    EXPECT_EQ(ExtensionOf("/music.d/chant"), "");
    EXPECT_EQ(ExtensionOf("/music/.wav"), ".wav");
    EXPECT_EQ(ExtensionOf(""), "");
}

TEST(Paths, LimitCountsBytes) {
    EXPECT_FALSE(ExceedsPathLimit(std::string(4095, 'a')));
    EXPECT_TRUE(ExceedsPathLimit(std::string(4096, 'a')));
}
#endif

}  // namespace
}  // namespace stadivox
