#include "core/match_sounds.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <string>

#include "game_fixture.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

using test::GameFixture;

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
    GameFixture game(GetParam().before);
    const auto added = RegisterChantLine(game.Game(), kLine);
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(game.ListBytes(), GetParam().after);
    EXPECT_EQ(*added, GetParam().before != GetParam().after);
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
    GameFixture game;
    EXPECT_EQ(RegisterChantLine(game.Game(), kLine), true);
    const std::string once = game.ListBytes();
    EXPECT_EQ(RegisterChantLine(game.Game(), kLine), false);
    EXPECT_EQ(game.ListBytes(), once);
    EXPECT_EQ(once, std::string(test::kRealisticList) + "\r\n" + L + "\r\n");
}

TEST(Registration, HugeListIsSearchedToItsEnd) {
    std::string list;
    const std::string filler = "SOUND_PLAYER_CHANT, \"FM_pl_1\", 0, 1, 2, 0 and more filler\r\n";
    while (list.size() < 100'000'000) {
        list += filler;
    }
    GameFixture game(list + L + "\r\n");
    EXPECT_EQ(RegisterChantLine(game.Game(), kLine), false);
    EXPECT_EQ(fs::file_size(game.List()), list.size() + L.size() + 2);
    const std::string teamLine = R"(SOUND_TEAM_CHANT, "FM_tm_7", 0, 1, 2, 0)";
    EXPECT_EQ(RegisterChantLine(game.Game(), teamLine), true);
    EXPECT_EQ(fs::file_size(game.List()), list.size() + L.size() + 2 + teamLine.size() + 2);
}

bool ReportsMissingList(const std::expected<bool, RegistrationFailure>& result) {
    return !result && result.error().reason == RegistrationFailure::Reason::MissingList;
}

TEST(Registration, MissingListIsReportedAndNothingIsMade) {
    GameFixture game;
    fs::remove(game.List());
    fs::create_directory(game.List());  // a folder of that name is no list
    EXPECT_TRUE(ReportsMissingList(RegisterChantLine(game.Game(), kLine)));
    const GameFolder elsewhere(Utf8FromPath(game.root / "elsewhere"));
    EXPECT_TRUE(ReportsMissingList(RegisterChantLine(elsewhere, kLine)));
    EXPECT_TRUE(fs::is_directory(game.List()));
    EXPECT_FALSE(fs::exists(game.root / "elsewhere"));
}

TEST(Registration, PathBeyondThePlatformLimitCountsAsMissing) {
    GameFixture game;
    const GameFolder tooLong(game.Game().text() + std::string(kMaxPathLength, 'a'));
    EXPECT_TRUE(ReportsMissingList(RegisterChantLine(tooLong, kLine)));
}

#ifndef _WIN32
TEST(Registration, ListWithoutRightsGivesTheSystemsErrorAndStaysUnchanged) {
    for (const auto rights : {fs::perms::none, fs::perms::owner_read | fs::perms::group_read |
                                                   fs::perms::others_read}) {
        GameFixture game;
        fs::permissions(game.List(), rights);
        std::expected<bool, RegistrationFailure> result;
        {
            test::ActAsUnprivilegedUser nobody;
            result = RegisterChantLine(game.Game(), kLine);
        }
        ASSERT_FALSE(result.has_value()) << "registered into a list without rights";
        EXPECT_EQ(result.error().reason, RegistrationFailure::Reason::FileSystem);
        EXPECT_NE(result.error().message.find("Permission denied"), std::string::npos);
        EXPECT_NE(result.error().message.find("match_sounds.cfg"), std::string::npos);
        fs::permissions(game.List(), fs::perms::owner_read);
        EXPECT_EQ(game.ListBytes(), test::kRealisticList);
    }
}
#endif

}  // namespace
}  // namespace stadivox
