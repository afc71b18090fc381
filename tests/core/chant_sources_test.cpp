// What an install reads: only regular files, never a pipe or a device; and the batch's list
// file as editors save it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>

#include "case_name.h"
#include "core/chant_install.h"
#include "core/install_many.h"
#include "game_fixture.h"

namespace stadivox {
namespace {

#ifndef _WIN32
// A pipe named like a chant would block the install for ever, and a link to /dev/zero would
// be copied until the disk is full: both are refused at once, changing nothing.
TEST(ChantSources, PipesAndDevicesAreRefusedAtOnce) {
    test::GameFixture game;
    test::TempFolder music;
    ASSERT_EQ(::mkfifo(Utf8FromPath(music / "pipe.mp3").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(Utf8FromPath(music / "pipe.wav").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", music / "zero.wav");
    int decodings = 0;
    const ChantDecoder decoder =
        [&decodings](const std::string&, const std::string&) -> std::expected<void, std::string> {
        ++decodings;
        return std::unexpected("must not be called");
    };
    for (const char* name : {"pipe.mp3", "pipe.wav", "zero.wav"}) {
        const auto result = InstallChant(
            InstallRequest{Utf8FromPath(music / name), game.Game(), "7", ChantKind::Player},
            decoder);
        ASSERT_FALSE(result.has_value()) << name;
        EXPECT_NE(result.error().detail.find("not a file"), std::string::npos)
            << result.error().detail;
    }
    BatchPlan plan;
    plan.items = {BatchItem{ChantRef{ChantKind::Team, "11"}, Utf8FromPath(music / "pipe.mp3")},
                  BatchItem{ChantRef{ChantKind::Team, "12"}, Utf8FromPath(music / "pipe.wav")},
                  BatchItem{ChantRef{ChantKind::Team, "13"}, Utf8FromPath(music / "zero.wav")}};
    const auto batch = InstallMany(game.Game(), plan, decoder, 2, {});
    ASSERT_TRUE(batch.has_value()) << batch.error();
    EXPECT_EQ(batch->skipped.size(), 3u);
    EXPECT_TRUE(batch->installed.empty());
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}
#endif

// A list file saved with a UTF-8 byte-order mark keeps its first line; lines of blanks are
// skipped as empty lines are, not reported.
TEST(BatchListFile, ByteOrderMarkAndBlankLines) {
    test::TempFolder folder;
    const fs::path list = folder.Write(
        "squad.txt", "\xEF\xBB\xBFplayer\t7\ta.mp3\r\n   \r\n\t\nteam\t45\tb.wav\n \t \n");
    const auto plan = PlanFromListFile(list);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    ASSERT_EQ(plan->items.size(), 2u);
    EXPECT_EQ(plan->items[0].chant, (ChantRef{ChantKind::Player, "7"}));
    EXPECT_EQ(plan->items[1].chant, (ChantRef{ChantKind::Team, "45"}));
    EXPECT_TRUE(plan->skipped.empty())
        << plan->skipped.front().source << ": " << plan->skipped.front().reason;
}

// The columns after the path: each blank when not asked, each value checked, a bad one refusing
// only its line, by number and column.
struct ShapeColumnsCase {
    const char* name;
    const char* columns;  // what follows "player<TAB>7<TAB>a.mp3"
    ChantShape shape;
    bool loudnessOfTheGame;
    const char* refusal;  // part of the reason, or empty when the line is read
};

class ListShapeColumns : public testing::TestWithParam<ShapeColumnsCase> {};

TEST_P(ListShapeColumns, AreReadOrRefusedWithTheirLine) {
    const ShapeColumnsCase& row = GetParam();
    test::TempFolder folder;
    const fs::path list = folder.Write(
        "squad.txt", std::string("# kind, ID, path, loudness, start, end, fade-in, fade-out\n") +
                         "team\t45\tb.wav\r\nplayer\t7\ta.mp3" + row.columns + "\r\n");
    const auto plan = PlanFromListFile(list);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    ASSERT_FALSE(plan->items.empty());
    EXPECT_FALSE(plan->items[0].AsksForShaping()) << "the line without columns asks nothing";
    if (*row.refusal != 0) {
        EXPECT_EQ(plan->items.size(), 1u);
        ASSERT_EQ(plan->skipped.size(), 1u);
        EXPECT_EQ(plan->skipped[0].source, "line 3");
        EXPECT_NE(plan->skipped[0].reason.find(row.refusal), std::string::npos)
            << plan->skipped[0].reason;
        return;
    }
    ASSERT_EQ(plan->items.size(), 2u) << plan->skipped.front().reason;
    const BatchItem& item = plan->items[1];
    EXPECT_EQ(PathFromUtf8(item.source), folder / "a.mp3");
    EXPECT_EQ(item.shape.loudness, row.shape.loudness);
    EXPECT_EQ(item.shape.start, row.shape.start);
    EXPECT_EQ(item.shape.end, row.shape.end);
    EXPECT_EQ(item.shape.fadeIn, row.shape.fadeIn);
    EXPECT_EQ(item.shape.fadeOut, row.shape.fadeOut);
    EXPECT_EQ(item.loudnessOfTheGame, row.loudnessOfTheGame);
}

constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, ListShapeColumns,
    testing::Values(
        ShapeColumnsCase{"Every", "\t-16\t1.5\t20\t0.5\t2", {1.5, 20.0, 0.5, 2, -16.0}, false, ""},
        ShapeColumnsCase{"TheGamesLoudness", "\tgame", {}, true, ""},
        ShapeColumnsCase{"OnlyTheEnd", "\t\t\t12", {kNone, 12.0, 0, 0, kNone}, false, ""},
        ShapeColumnsCase{"BlanksAskNothing", "\t \t\t\t\t", {}, false, ""},
        ShapeColumnsCase{"BlanksAroundAValue", "\t -20 ", {kNone, kNone, 0, 0, -20.0}, false, ""},
        ShapeColumnsCase{"LoudnessNotANumber", "\tloud", {}, false, "loudness"},
        ShapeColumnsCase{"LoudnessAboveZero", "\t3", {}, false, "loudness"},
        ShapeColumnsCase{"StartNotANumber", "\t-16\t1,5", {}, false, "the start is not"},
        ShapeColumnsCase{"EndNegative", "\t\t\t-2", {}, false, "the end is not"},
        ShapeColumnsCase{"FadeInWithUnit", "\t\t\t\t2s", {}, false, "the fade-in is not"},
        ShapeColumnsCase{"FadeOutNegative", "\t\t\t\t\t-1", {}, false, "the fade-out is not"},
        ShapeColumnsCase{"TooManyColumns", "\t-16\t1\t2\t0\t0\t9", {}, false, "more columns"}),
    test::CaseName());

#ifndef _WIN32
// An older list could name a file whose name holds a tab (Linux allows one, Windows does not):
// where that file exists, the line still names it, as it always did.
TEST(BatchListFile, PathWithATabStillNamesItsFile) {
    test::TempFolder folder;
    folder.Write("a\t-16.mp3", "x");
    const fs::path list = folder.Write("squad.txt", "player\t7\ta\t-16.mp3\n");
    const auto plan = PlanFromListFile(list);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    ASSERT_EQ(plan->items.size(), 1u);
    EXPECT_EQ(PathFromUtf8(plan->items[0].source), folder / "a\t-16.mp3");
    EXPECT_FALSE(plan->items[0].AsksForShaping());
}
#endif

}  // namespace
}  // namespace stadivox
