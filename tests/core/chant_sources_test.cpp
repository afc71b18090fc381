// What an install reads: only regular files, never a pipe or a device; and the batch's list
// file as editors save it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>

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

}  // namespace
}  // namespace stadivox
