// Temporary files: none left behind where the system allows it, and those a killed run left
// are reported by check and removed by repair.
#include <gtest/gtest.h>

#include <string>

#include "core/chant_catalogue.h"
#include "core/file_system.h"
#include "game_fixture.h"

namespace stadivox {
namespace {

TEST(Leftovers, CheckReportsAndRepairRemovesOnlyOldFilesOfOurNaming) {
    test::GameFixture game;
    const fs::path old = game.root.Write("game/data/sounds/~1a2b3c.tmp", std::string(1000, 'x'));
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Being written right now by another program: not left over.
    game.root.Write("game/data/sounds/~4d5e6f.tmp", "in use");
    // Not our naming: none of our business.
    const fs::path theirs = game.root.Write("game/data/sounds/~other.tmp", "x");
    fs::last_write_time(theirs, fs::file_time_type::clock::now() - std::chrono::hours(2));
    // A new list whose writing was stopped, beside the list.
    const fs::path list = game.root.Write("game/data/match events/~aaa000.tmp", "#\r\n");
    fs::last_write_time(list, fs::file_time_type::clock::now() - std::chrono::hours(2));

    const auto catalogue = ReadCatalogue(game.Game());
    ASSERT_TRUE(catalogue.has_value()) << catalogue.error();
    const std::string events(
        kMatchSoundsList.substr(0, kMatchSoundsList.rfind(kPathSeparator) + 1));
    EXPECT_EQ(catalogue->leftovers,
              (std::vector<std::string>{events + "~aaa000.tmp",
                                        std::string(kSoundsFolder) + "~1a2b3c.tmp"}));
    EXPECT_FALSE(catalogue->Clean());

    const auto repaired = RepairChants(game.Game(), false);
    ASSERT_TRUE(repaired.has_value()) << repaired.error();
    EXPECT_EQ(repaired->leftoversRemoved, 2u);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "~4d5e6f.tmp ~other.tmp");
    EXPECT_FALSE(fs::exists(list));
}

#ifndef _WIN32
// (The Windows build's file system library cannot age a folder, which the test needs.)
// What a killed change or undo left in the history (a change's folder without its record, a
// record being forgotten, which may hold a large chant) is named by check and removed by
// repair; the history's records and what is not the history's stay.
TEST(Leftovers, HistoryDebrisIsNamedAndRemoved) {
    test::GameFixture game;
    const auto aged = [](const fs::path& folder) {
        fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    game.root.Write("game/stadivox/history/00000003/files/fm_pl_7.wav", std::string(1000, 'x'));
    aged(game.root / "game/stadivox/history/00000003");
    game.root.Write("game/stadivox/history/~gone-00000002/change.txt", "state=done\n");
    aged(game.root / "game/stadivox/history/~gone-00000002");
    game.root.Write("game/stadivox/history/00000001/change.txt", "format=9\n");
    aged(game.root / "game/stadivox/history/00000001");
    game.root.Write("game/stadivox/history/notes/mine.txt", "mine");
    aged(game.root / "game/stadivox/history/notes");
    fs::create_directories(game.root / "game/stadivox/history/00000004");  // being kept now

    const auto catalogue = ReadCatalogue(game.Game());
    ASSERT_TRUE(catalogue.has_value()) << catalogue.error();
    const std::string history =
        std::string("stadivox") + kPathSeparator + "history" + kPathSeparator;
    EXPECT_EQ(catalogue->leftovers,
              (std::vector<std::string>{history + "00000003", history + "~gone-00000002"}));
    EXPECT_FALSE(catalogue->Clean());

    const auto repaired = RepairChants(game.Game(), false);
    ASSERT_TRUE(repaired.has_value()) << repaired.error();
    EXPECT_EQ(repaired->leftoversRemoved, 2u);
    EXPECT_EQ(test::ListFolder(game.root / "game/stadivox/history"), "00000001 00000004 notes");
}
#endif

#ifdef __linux__
// While a file is written it has no name in the folder: a run killed then leaves nothing.
TEST(Leftovers, FileBeingWrittenHasNoNameUntilCommitted) {
    test::TempFolder folder;
    {
        AtomicFileWriter writer(folder / "fm_pl_1.wav");
        writer.file().Write("RIFF");
        EXPECT_EQ(test::ListFolder(folder.path()), "");
        writer.Commit();
    }
    EXPECT_EQ(test::ListFolder(folder.path()), "fm_pl_1.wav");
    {
        AtomicFileWriter abandoned(folder / "fm_pl_2.wav");
        abandoned.file().Write("RIFF");
    }
    EXPECT_EQ(test::ListFolder(folder.path()), "fm_pl_1.wav");
}
#endif

}  // namespace
}  // namespace stadivox
