// A change of a game's chants as one transaction: what stops it before it starts is told by
// kind, and a change that does not end in Commit leaves the game as it was or says why not.
#include "core/game_change.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "core/change_record.h"
#include "core/file_system.h"
#include "game_fixture.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

std::map<std::string, std::string> SoundsOf(const test::GameFixture& game) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(game.Sounds())) {
        files[Utf8FromPath(entry.path().filename())] = test::ReadBytes(entry.path());
    }
    return files;
}

// What stops a change before it begins, as the callers branch on it: a list the change could
// not write stops a change of the list but not one that only reads it.
TEST(GameChange, BeginTellsWhatStopsItByKind) {
    enum class Game { Fine, NoList, ReadOnlyList, Utf16List };
    struct Case {
        const char* name;
        Game game;
        ListUse use;
        std::optional<ChangeProblem> problem;  // none: it begins
    };
    const Case cases[] = {
        {"fine", Game::Fine, ListUse::Change, std::nullopt},
        {"no list", Game::NoList, ListUse::Change, ChangeProblem::NoList},
        {"no list, read", Game::NoList, ListUse::Read, ChangeProblem::NoList},
        {"read-only list", Game::ReadOnlyList, ListUse::Change, ChangeProblem::ListRefused},
        {"read-only list, read", Game::ReadOnlyList, ListUse::Read, std::nullopt},
        {"UTF-16 list", Game::Utf16List, ListUse::Change, ChangeProblem::ListRefused},
        {"UTF-16 list, read", Game::Utf16List, ListUse::Read, ChangeProblem::ListRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::GameFixture game;
        if (c.game == Game::NoList) {
            fs::remove(game.List());
        } else if (c.game == Game::ReadOnlyList) {
            fs::permissions(game.List(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        } else if (c.game == Game::Utf16List) {
            WriteFileAtomically(game.List(), std::string("\xFF\xFE#\0\r\0\n\0", 8));
        }
        const auto change = GameChange::Begin(game.Game(), c.use);
        std::error_code ignored;  // there is no list to give rights back to in one case
        fs::permissions(game.List(), fs::perms::owner_all, ignored);
        if (!c.problem) {
            ASSERT_TRUE(change.has_value()) << change.error().message;
            EXPECT_EQ(change->list(), test::kRealisticList);
        } else {
            ASSERT_FALSE(change.has_value());
            EXPECT_EQ(change.error().problem, *c.problem) << change.error().message;
            EXPECT_FALSE(change.error().message.empty());
        }
    }
}

// A change stopped part-way comes first: nothing starts on top of it, and it stays to be
// undone.
TEST(GameChange, NothingStartsOnTopOfAnInterruptedChange) {
    test::GameFixture game;
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old");
    {
        const auto lock = LockGame(game.Game());
        ASSERT_TRUE(lock.has_value());
        auto stopped = ChangeRecorder::Begin(*lock, game.Game(), ChangeKind::Level, "levelling");
        ASSERT_TRUE(stopped.has_value());
        ASSERT_TRUE(stopped->KeepFile(game.Sounds() / "fm_pl_7.wav"));
        ASSERT_TRUE(stopped->Open());
    }
    auto change = GameChange::Begin(game.Game());
    ASSERT_TRUE(change.has_value()) << change.error().message;
    const auto started = change->Start(ChangeScope{.kind = ChangeKind::Remove,
                                                   .what = "removal of player 7",
                                                   .putsBack = "the chant",
                                                   .files = {game.Sounds() / "fm_pl_7.wav"}});
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error().problem, ChangeProblem::HistoryRefused);
    EXPECT_NE(started.error().message.find("Undo the interrupted levelling first"),
              std::string::npos)
        << started.error().message;
    const auto changes = ListChanges(game.Game());
    ASSERT_TRUE(changes.has_value());
    ASSERT_EQ(changes->size(), 1u);
    EXPECT_FALSE(changes->front().finished);
}

// A change left without Commit (an early return, an exception) is taken back as it goes: the
// chant it replaced is back, the one it added gone, and the history holds no record of it.
TEST(GameChange, AChangeNotCommittedIsTakenBack) {
    test::GameFixture game;
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old");
    const auto before = SoundsOf(game);
    {
        auto change = GameChange::Begin(game.Game());
        ASSERT_TRUE(change.has_value()) << change.error().message;
        ASSERT_TRUE(change->Start(
            ChangeScope{.kind = ChangeKind::Batch,
                        .what = "batch of 2 chants",
                        .putsBack = "the old chants",
                        .files = {game.Sounds() / "fm_pl_7.wav", game.Sounds() / "fm_pl_8.wav"}}));
        WriteFileAtomically(game.Sounds() / "fm_pl_7.wav", "new");
        WriteFileAtomically(game.Sounds() / "fm_pl_8.wav", "added");
    }
    EXPECT_EQ(SoundsOf(game), before);
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
    const auto changes = ListChanges(game.Game());
    ASSERT_TRUE(changes.has_value());
    EXPECT_TRUE(changes->empty());
}

#ifndef _WIN32
// A failed change that cannot be taken back says so, and its record stays for undo to finish:
// here the sounds folder stops taking changes, so the chant the change added cannot go.
TEST(GameChange, AFailedTakeBackIsToldAndLeftToUndo) {
    test::GameFixture game;
    fs::remove(game.Sounds());
    for (const fs::path& path : {game.root.path(), game.root / "game", game.root / "game/data",
                                 game.List().parent_path(), game.List()}) {
        fs::permissions(path, fs::perms::all);
    }
    const fs::path added = game.Sounds() / "fm_pl_8.wav";
    std::optional<ChangeFailure> failure;
    {
        test::ActAsUnprivilegedUser nobody;
        fs::create_directories(game.Sounds());  // this user's own, so it may take rights away
        auto change = GameChange::Begin(game.Game());
        ASSERT_TRUE(change.has_value()) << change.error().message;
        ASSERT_TRUE(change->Start(ChangeScope{.kind = ChangeKind::Install,
                                              .what = "install of player 8",
                                              .putsBack = "the chant",
                                              .files = {added}}));
        WriteFileAtomically(added, "new");
        fs::permissions(game.Sounds(), fs::perms::owner_read | fs::perms::owner_exec);
        failure = change->Fail("the line could not be added", "; nothing was changed");
        fs::permissions(game.Sounds(), fs::perms::owner_all);
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->problem, ChangeProblem::TakeBackFailed);
    EXPECT_TRUE(failure->message.starts_with(
        "the line could not be added; putting the chant back failed too (undo finishes it): "))
        << failure->message;
    const auto changes = ListChanges(game.Game());
    ASSERT_TRUE(changes.has_value());
    ASSERT_EQ(changes->size(), 1u);
    EXPECT_FALSE(changes->front().finished);
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_FALSE(fs::exists(added));
}
#endif

}  // namespace
}  // namespace stadivox
