#include "core/match_sounds.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "game_folder.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

using test::GameFolder;

constexpr char kLine[] = R"(SOUND_PLAYER_CHANT, "FM_pl_7", 0, 1, 2, 0)";

struct RegistrationCase {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const RegistrationCase& c, std::ostream* out) {
    *out << c.name;
}

class RegistrationTest : public testing::TestWithParam<RegistrationCase> {};

TEST_P(RegistrationTest, AppendsOnlyAMissingLine) {
    GameFolder game(GetParam().before);
    AddMatchSound(kLine, game.Context());
    EXPECT_EQ(game.ListBytes(), GetParam().after);
    EXPECT_TRUE(game.messages.shown.empty());
    EXPECT_EQ(game.dialog.closeCount, 0);
}

const std::string L = kLine;
const std::string kLongLine(1 << 20, 'z');

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationTest,
    testing::Values(
        RegistrationCase{"EmptyList", "", L + "\r\n"},
        RegistrationCase{"MarkerWithLineEnd", "a\r\n#\r\n", "a\r\n#\r\n\r\n" + L + "\r\n"},
        RegistrationCase{"MarkerWithoutLineEnd", "a\r\n#", "a\r\n#\r\n" + L + "\r\n"},
        RegistrationCase{"MarkerWithLoneLineFeed", "a\n#\n", "a\n#\n\r\n" + L + "\r\n"},
        RegistrationCase{"MarkerThenEmptyLine", "#\r\n\r\n", "#\r\n\r\n" + L + "\r\n"},
        RegistrationCase{"LastLineWithLineEnd", "a\r\n", "a\r\n" + L + "\r\n"},
        // The chant line never continues an unterminated last line.
        RegistrationCase{"LastLineWithoutLineEnd", "a\r\nb", "a\r\nb\r\n" + L + "\r\n"},
        RegistrationCase{"PresentAsFirstLine", L + "\r\nb\r\n#\r\n", L + "\r\nb\r\n#\r\n"},
        RegistrationCase{"PresentInTheMiddle", "a\r\n" + L + "\r\n#\r\n",
                         "a\r\n" + L + "\r\n#\r\n"},
        RegistrationCase{"PresentAsLastLineWithoutLineEnd", "a\r\n" + L, "a\r\n" + L},
        RegistrationCase{"PresentWithLoneLineFeeds", "a\n" + L + "\n#\n", "a\n" + L + "\n#\n"},
        RegistrationCase{"PresentWithMixedLineEnds", "a\n" + L + "\r\nb\n", "a\n" + L + "\r\nb\n"},
        RegistrationCase{"OtherLetterCaseIsAnotherLine",
                         R"(sound_player_chant, "fm_pl_7", 0, 1, 2, 0)"
                         "\r\n",
                         R"(sound_player_chant, "fm_pl_7", 0, 1, 2, 0)"
                         "\r\n" +
                             L + "\r\n"},
        RegistrationCase{"BlanksMakeAnotherLine", " " + L + " \r\n",
                         " " + L + " \r\n" + L + "\r\n"},
        RegistrationCase{"PrefixOfALongerLine", L + "0\r\n", L + "0\r\n" + L + "\r\n"},
        RegistrationCase{"BytesThatAreNotUtf8", "\xcf\xf3\xf2\xfc\xff\r\n#\r\n",
                         "\xcf\xf3\xf2\xfc\xff\r\n#\r\n\r\n" + L + "\r\n"},
        RegistrationCase{"VeryLongLines", kLongLine + "\r\n" + kLongLine + "#\r\n",
                         kLongLine + "\r\n" + kLongLine + "#\r\n" + L + "\r\n"},
        RegistrationCase{"PresentAfterAVeryLongLine", kLongLine + "\n" + L + "\n",
                         kLongLine + "\n" + L + "\n"}),
    test::CaseName());

TEST(Registration, SecondCallWritesNothing) {
    GameFolder game;
    AddMatchSound(kLine, game.Context());
    const std::string once = game.ListBytes();
    AddMatchSound(kLine, game.Context());
    EXPECT_EQ(game.ListBytes(), once);
    EXPECT_EQ(once, std::string(test::kRealisticList) + "\r\n" + L + "\r\n");
}

TEST(Registration, HugeListIsSearchedToItsEnd) {
    std::string list;
    const std::string filler = "SOUND_PLAYER_CHANT, \"FM_pl_1\", 0, 1, 2, 0 and more filler\r\n";
    while (list.size() < 100'000'000) {
        list += filler;
    }
    GameFolder game(list + L + "\r\n");
    AddMatchSound(kLine, game.Context());
    EXPECT_EQ(fs::file_size(game.List()), list.size() + L.size() + 2);
    const std::string teamLine = R"(SOUND_TEAM_CHANT, "FM_tm_7", 0, 1, 2, 0)";
    AddMatchSound(teamLine, game.Context());
    EXPECT_EQ(fs::file_size(game.List()), list.size() + L.size() + 2 + teamLine.size() + 2);
}

TEST(Registration, MissingListIsReportedAndClosesTheDialog) {
    GameFolder game;
    fs::remove(game.List());
    fs::create_directory(game.List());  // a folder of that name is no list
    for (const std::string& folder :
         {game.mainWindow.gameFolderText, Utf8FromPath(game.root / "elsewhere")}) {
        game.mainWindow.gameFolderText = folder;
        game.dialog.closeCount = 0;
        game.messages.shown.clear();
        AddMatchSound(kLine, game.Context());
        ASSERT_EQ(game.messages.shown.size(), 1u);
        EXPECT_EQ(game.messages.shown[0].key, TextKey::ErrorFile);
        EXPECT_EQ(game.messages.shown[0].icon, MessageIcon::Information);
        EXPECT_EQ(game.messages.shown[0].modality, MessageModality::TaskModal);
        EXPECT_EQ(game.dialog.closeCount, 1);
    }
    EXPECT_TRUE(fs::is_directory(game.List()));
    EXPECT_FALSE(fs::exists(game.root / "elsewhere"));
}

TEST(Registration, PathBeyondThePlatformLimitCountsAsMissing) {
    GameFolder game;
    game.mainWindow.gameFolderText += std::string(kMaxPathLength, 'a');
    AddMatchSound(kLine, game.Context());
    ASSERT_EQ(game.messages.shown.size(), 1u);
    EXPECT_EQ(game.messages.shown[0].key, TextKey::ErrorFile);
    EXPECT_EQ(game.dialog.closeCount, 1);
}

#ifndef _WIN32
TEST(Registration, ListWithoutRightsRaisesTheSystemsErrorAndStaysUnchanged) {
    for (const auto rights : {fs::perms::none, fs::perms::owner_read | fs::perms::group_read |
                                                   fs::perms::others_read}) {
        GameFolder game;
        fs::permissions(game.List(), rights);
        try {
            test::ActAsUnprivilegedUser nobody;
            AddMatchSound(kLine, game.Context());
            ADD_FAILURE() << "registered into a list without rights";
        } catch (const FileSystemError& error) {
            EXPECT_EQ(error.code(), std::errc::permission_denied);
            EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos);
        }
        fs::permissions(game.List(), fs::perms::owner_read);
        EXPECT_EQ(game.ListBytes(), test::kRealisticList);
    }
}

#endif

}  // namespace
}  // namespace stadivox
