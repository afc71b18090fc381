// An undo never destroys what someone else made after the change, and a change that failed
// or was stopped leaves the history as an undo can use it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/change_history.h"
#include "core/change_record.h"
#include "core/chant.h"
#include "core/chant_catalogue.h"
#include "core/chant_install.h"
#include "core/game_lock.h"
#include "core/match_sounds.h"
#include "core/match_sounds_list.h"
#include "core/match_sounds_text.h"
#include "game_fixture.h"
#include "playable_wav.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

class UndoKeepsOthersWorkTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder music;

    void Install(const std::string& id, const std::string& samples) {
        const fs::path source = music.Write("chant" + samples + ".wav", test::PlayableWav(samples));
        const auto installed = InstallChant(
            InstallRequest{Utf8FromPath(source), game.Game(), id, ChantKind::Player},
            [](const std::string&, const std::string&) -> std::expected<void, std::string> {
                return std::unexpected("not decoded here");
            });
        ASSERT_TRUE(installed.has_value()) << installed.error().detail;
    }
    fs::path Chant(const std::string& name) const { return game.Sounds() / name; }

    // An install of player 7 whose program stopped after its record was opened, having done
    // `placed` (the chant file in place) and `appended` (its line added) of its work.
    void InterruptedInstall(bool placed, bool appended) {
        const auto lock = LockGame(game.Game());
        ASSERT_TRUE(lock.has_value());
        auto recorder =
            ChangeRecorder::Begin(*lock, game.Game(), ChangeKind::Install, "install of player 7");
        ASSERT_TRUE(recorder.has_value());
        const std::string list = game.ListBytes();
        const std::string addition =
            ChantLineAddition(EndOf(list), ChantLine(ChantKind::Player, "7"));
        ASSERT_TRUE(recorder->KeepFile(Chant("fm_pl_7.wav")));
        recorder->KeepListSize(list.size());
        recorder->ExpectList(list + addition);
        ASSERT_TRUE(recorder->Open());
        if (placed) {
            game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("new"));
        }
        if (appended) {
            ASSERT_TRUE(AppendToList(*lock, game.Game(), addition));
        }
    }
};

// Install, replace or remove, then the user's own file where the change left its own (or
// none): undo refuses and names the file, which stays. The same size is no disguise.
TEST_F(UndoKeepsOthersWorkTest, AChantFileChangedSinceIsNeverUndoneOver) {
    struct Case {
        std::string change;
        std::string mine;
    };
    for (const Case& c :
         {Case{"install", test::PlayableWav("mine, longer")},
          Case{"install", test::PlayableWav("niw")}, Case{"replace", test::PlayableWav("mine")},
          Case{"remove", test::PlayableWav("mine")}}) {
        if (c.change == "replace") {
            Install("7", "old");
        }
        if (c.change == "remove") {
            Install("7", "old");
            ASSERT_TRUE(RemoveChant(game.Game(), ChantRef{ChantKind::Player, "7"}));
        } else {
            Install("7", "new");
        }
        game.root.Write("game/data/sounds/fm_pl_7.wav", c.mine);
        const auto state = test::GameState(game);
        const auto undone = UndoLatestChange(game.Game());
        ASSERT_FALSE(undone.has_value()) << c.change;
        EXPECT_NE(undone.error().find("fm_pl_7.wav was changed after the"), std::string::npos)
            << undone.error();
        EXPECT_EQ(test::GameState(game), state) << c.change;
        fs::remove_all(game.root / "game/stadivox");
        fs::remove(Chant("fm_pl_7.wav"));
    }
}

// What undo takes back is still as the change left it, or as it was before: then undo goes on.
TEST_F(UndoKeepsOthersWorkTest, AChantFileAsTheChangeLeftItOrAsBeforeIsUndone) {
    const std::string list = game.ListBytes();
    Install("7", "old");
    Install("7", "new");
    fs::remove(Chant("fm_pl_7.wav"));
    game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("old"));  // put back by hand
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_EQ(test::ReadBytes(Chant("fm_pl_7.wav")), test::PlayableWav("old"));
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), list);
}

// An install stopped part-way: undo accepts the list before it, or with its line, and refuses
// a list edited by hand meanwhile, which stays.
TEST_F(UndoKeepsOthersWorkTest, AnInterruptedChangeIsUndoneOnlyOverWhatItCanHaveWritten) {
    const std::string before = game.ListBytes();
    struct Case {
        bool placed;
        bool appended;
        bool edited;
    };
    for (const Case& c :
         {Case{false, false, false}, Case{true, false, false}, Case{true, true, false},
          Case{true, true, true}, Case{true, false, true}}) {
        InterruptedInstall(c.placed, c.appended);
        if (c.edited) {
            game.root.Write("game/data/match events/match_sounds.cfg",
                            game.ListBytes() + "SOUND_PLAYER_CHANT, \"FM_pl_9\", 0, 1, 2, 0\r\n");
        }
        const auto state = test::GameState(game);
        const auto undone = UndoLatestChange(game.Game());
        if (c.edited) {
            ASSERT_FALSE(undone.has_value());
            EXPECT_NE(undone.error().find("The match-sounds list was changed after the install"),
                      std::string::npos)
                << undone.error();
            EXPECT_EQ(test::GameState(game), state);
            fs::remove_all(game.root / "game/stadivox");
            fs::remove(Chant("fm_pl_7.wav"));
            game.root.Write("game/data/match events/match_sounds.cfg", before);
        } else {
            ASSERT_TRUE(undone.has_value()) << undone.error();
            EXPECT_EQ(game.ListBytes(), before);
            EXPECT_EQ(test::ListFolder(game.Sounds()), "");
        }
    }
}

// The next change does not build on one stopped part-way (nor prune it): it says to undo it
// first and changes nothing; after the undo it goes in.
TEST_F(UndoKeepsOthersWorkTest, TheNextChangeWaitsForTheInterruptedOneToBeUndone) {
    InterruptedInstall(true, true);
    const auto state = test::GameState(game);
    const fs::path source = music.Write("b.wav", test::PlayableWav("bb"));
    const InstallRequest request{Utf8FromPath(source), game.Game(), "8", ChantKind::Player};
    const ChantDecoder none = [](const std::string&,
                                 const std::string&) -> std::expected<void, std::string> {
        return std::unexpected("not decoded here");
    };
    const auto refused = InstallChant(request, none);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().detail.find("Undo the interrupted install of player 7 first"),
              std::string::npos)
        << refused.error().detail;
    const auto removal = RemoveChant(game.Game(), ChantRef{ChantKind::Team, "45"});
    ASSERT_FALSE(removal.has_value());
    EXPECT_NE(removal.error().find("Undo the interrupted install of player 7"), std::string::npos);
    EXPECT_EQ(test::GameState(game), state);
    const auto changes = ListChanges(game.Game());
    ASSERT_EQ(changes->size(), 1u);
    EXPECT_FALSE(changes->front().finished);

    ASSERT_TRUE(UndoLatestChange(game.Game()));
    ASSERT_TRUE(InstallChant(request, none));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_8.wav");
}

// Putting back a file that is already the kept one leaves no temporary name beside it.
TEST_F(UndoKeepsOthersWorkTest, PuttingAFileBackOntoItselfLeavesNothingBehind) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("old"));
    InterruptedInstall(false, false);
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");

    const auto lock = LockGame(game.Game());
    ASSERT_TRUE(lock.has_value());
    auto recorder = ChangeRecorder::Begin(*lock, game.Game(), ChangeKind::Level, "levelling");
    ASSERT_TRUE(recorder.has_value());
    ASSERT_TRUE(recorder->KeepFile(Chant("fm_pl_7.wav")));
    ASSERT_TRUE(recorder->Open());
    ASSERT_TRUE(recorder->RollBack());
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
    EXPECT_EQ(test::ReadBytes(Chant("fm_pl_7.wav")), test::PlayableWav("old"));
    EXPECT_TRUE(ListChanges(game.Game())->empty());
}

#ifndef _WIN32
// A removal that cannot remove (a sounds folder without write rights) touched nothing: it
// leaves no interrupted record behind, which an undo would then take for work to undo.
TEST_F(UndoKeepsOthersWorkTest, AFailedChangeThatTouchedNothingLeavesNoRecord) {
    game.root.Write("game/data/sounds/fm_tm_45.wav", test::PlayableWav("team"));
    for (const fs::path& path :
         {game.root.path(), game.root / "game", game.root / "game/data", game.List().parent_path(),
          game.List(), game.Sounds() / "fm_tm_45.wav"}) {
        fs::permissions(path, fs::perms::all);
    }
    fs::permissions(game.Sounds(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    const auto state = test::GameState(game);
    std::expected<ChantChange, std::string> removal;
    {
        test::ActAsUnprivilegedUser nobody;
        removal = RemoveChant(game.Game(), ChantRef{ChantKind::Team, "45"});
    }
    ASSERT_FALSE(removal.has_value());
    EXPECT_NE(removal.error().find("nothing was changed"), std::string::npos) << removal.error();
    EXPECT_EQ(test::GameState(game), state);
    EXPECT_TRUE(ListChanges(game.Game())->empty());
    EXPECT_EQ(test::ListFolder(game.root / "game/stadivox/history"), "");
}

// A change whose record cannot be marked finished is taken back and reported as a failure:
// the history could not undo it later.
TEST_F(UndoKeepsOthersWorkTest, AChangeTheHistoryCannotRecordIsTakenBack) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("old"));
    for (const fs::path& path :
         {game.root.path(), game.root / "game", game.root / "game/data", game.List().parent_path(),
          game.List(), game.Sounds(), game.Sounds() / "fm_pl_7.wav"}) {
        fs::permissions(path, fs::perms::all);
    }
    const auto state = test::GameState(game);
    test::ActAsUnprivilegedUser nobody;
    const auto lock = LockGame(game.Game());
    ASSERT_TRUE(lock.has_value());
    auto recorder =
        ChangeRecorder::Begin(*lock, game.Game(), ChangeKind::Replace, "replacement of player 7");
    ASSERT_TRUE(recorder.has_value());
    ASSERT_TRUE(recorder->KeepFile(Chant("fm_pl_7.wav")));
    ASSERT_TRUE(recorder->Open());
    WriteFileAtomically(Chant("fm_pl_7.wav"), test::PlayableWav("new"));
    const fs::path record = game.root / "game/stadivox/history/00000001";
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_exec);
    const auto finished = recorder->Finish(game.ListBytes());
    ASSERT_FALSE(finished.has_value());
    EXPECT_EQ(finished.error().problem, ChangeProblem::Failed);
    EXPECT_NE(finished.error().message.find("so it was taken back and nothing was changed"),
              std::string::npos)
        << finished.error().message;
    EXPECT_EQ(test::GameState(game), state);
}
#endif

}  // namespace
}  // namespace stadivox
