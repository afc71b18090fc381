// The game's history: every change can be taken back, byte for byte.
#include "core/change_history.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "core/chant_catalogue.h"
#include "core/chant_install.h"
#include "core/install_many.h"
#include "game_fixture.h"
#include "playable_wav.h"

namespace stadivox {
namespace {

class ChangeHistoryTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder music;
    int made = 0;

    std::string Source(const std::string& name, const std::string& samples) {
        return Utf8FromPath(
            music.Write(name + std::to_string(++made) + ".wav", test::PlayableWav(samples)));
    }
    // Writes the decoded file as DecodeToWav would: whole, then renamed into place.
    ChantDecoder Decoder() const {
        return [](const std::string& source,
                  const std::string& target) -> std::expected<void, std::string> {
            WriteFileAtomically(PathFromUtf8(target), test::ReadBytes(PathFromUtf8(source)));
            return {};
        };
    }
};

TEST_F(ChangeHistoryTest, EachChangeIsDescribedAndUndoneLatestFirst) {
    const std::string before = game.ListBytes();
    ASSERT_TRUE(InstallChant(InstallRequest{Source("a", "ab"), game.Game(), "7", ChantKind::Player},
                             Decoder()));
    ASSERT_TRUE(InstallChant(InstallRequest{Source("b", "cd"), game.Game(), "7", ChantKind::Player},
                             Decoder()));
    ASSERT_TRUE(RemoveChant(game.Game(), ChantRef{ChantKind::Team, "45"}));
    const auto changes = ListChanges(game.Game());
    ASSERT_TRUE(changes.has_value());
    std::vector<std::string> whats;
    for (const ChangeRecord& change : *changes) {
        whats.push_back(change.what);
        EXPECT_TRUE(change.finished);
    }
    EXPECT_EQ(whats, (std::vector<std::string>{"removal of team 45", "replacement of player 7",
                                               "install of player 7"}));
    EXPECT_EQ((*changes)[1].files, std::vector<std::string>{"fm_pl_7.wav"});

    auto undone = UndoLatestChange(game.Game());
    ASSERT_TRUE(undone.has_value()) << undone.error();
    EXPECT_EQ(undone->what, "removal of team 45");
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_7.wav"), test::PlayableWav("ab"));
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_7.wav"));
    EXPECT_EQ(game.ListBytes(), before);
    const auto nothing = UndoLatestChange(game.Game());
    ASSERT_FALSE(nothing.has_value());
    EXPECT_NE(nothing.error().find("Nothing to undo"), std::string::npos);
    // The history lives beside the game's data, never where the game reads chants from.
    EXPECT_TRUE(fs::is_directory(game.root / "game/stadivox/history"));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

TEST_F(ChangeHistoryTest, ListChangedBySomethingElseIsNotUndoneOver) {
    ASSERT_TRUE(InstallChant(InstallRequest{Source("a", "ab"), game.Game(), "7", ChantKind::Player},
                             Decoder()));
    game.root.Write("game/data/match events/match_sounds.cfg", game.ListBytes() + "edited\r\n");
    const std::string edited = game.ListBytes();
    const auto undone = UndoLatestChange(game.Game());
    ASSERT_FALSE(undone.has_value());
    EXPECT_NE(undone.error().find("changed after the install of player 7"), std::string::npos)
        << undone.error();
    EXPECT_EQ(game.ListBytes(), edited);
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_7.wav"));
}

TEST_F(ChangeHistoryTest, OldestChangesAreDroppedBeyondTheBound) {
    std::vector<std::string> dropped;
    for (std::size_t i = 0; i <= kHistoryMaxChanges; ++i) {
        const auto result = InstallChant(
            InstallRequest{Source("a", "ab"), game.Game(), "7", ChantKind::Player}, Decoder());
        ASSERT_TRUE(result.has_value());
        dropped.insert(dropped.end(), result->historyDropped.begin(), result->historyDropped.end());
    }
    EXPECT_EQ(dropped, std::vector<std::string>{"install of player 7"});
    EXPECT_EQ(ListChanges(game.Game())->size(), kHistoryMaxChanges);
}

// The bytes count too: two replaced chants of 600 MiB each (files with holes, which take no
// room on the disk) are more than the history keeps, and the older one goes.
TEST_F(ChangeHistoryTest, OldestChangesAreDroppedBeyondTheBytesBound) {
    for (const char* name : {"fm_pl_1.wav", "fm_pl_2.wav"}) {
        const fs::path big = game.root.Write("game/data/sounds/" + std::string(name), "RIFF");
        fs::resize_file(big, std::uint64_t{600} << 20);
    }
    std::vector<std::string> dropped;
    for (const char* id : {"1", "2"}) {
        const auto result = InstallChant(
            InstallRequest{Source("a", "ab"), game.Game(), id, ChantKind::Player}, Decoder());
        ASSERT_TRUE(result.has_value()) << result.error().detail;
        dropped.insert(dropped.end(), result->historyDropped.begin(), result->historyDropped.end());
    }
    EXPECT_EQ(dropped, std::vector<std::string>{"replacement of player 1"});
    const auto changes = ListChanges(game.Game());
    ASSERT_EQ(changes->size(), 1u);
    EXPECT_EQ(changes->front().what, "replacement of player 2");
    EXPECT_GE(changes->front().bytes, std::uint64_t{600} << 20);
}

// The promise: any sequence of up to 50 changes, all undone, gives back the chant files and
// the list byte for byte.
TEST_F(ChangeHistoryTest, UndoingEveryChangeGivesBackTheGameByteForByte) {
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        test::GameFixture fresh;
        fresh.root.Write("game/data/sounds/fm_pl_123.wav", test::PlayableWav("original"));
        fresh.root.Write("game/data/sounds/fm_tm_9.wav", test::PlayableWav("no line yet"));
        const auto start = test::GameState(fresh);
        std::mt19937 random(seed);
        const auto pick = [&random](int n) {
            return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        const auto chant = [&]() {
            return ChantRef{pick(2) == 0 ? ChantKind::Player : ChantKind::Team,
                            std::to_string(pick(5) + 1)};
        };
        const int steps = seed == 1 ? 50 : 1 + pick(50);
        int changes = 0;
        for (int step = 0; step < steps; ++step) {
            const std::string samples(static_cast<std::size_t>(pick(40)),
                                      static_cast<char>('a' + pick(26)));
            bool changed = false;
            switch (pick(5)) {
                case 0:
                case 1: {
                    const ChantRef which = chant();
                    const std::string source = Source(pick(2) ? "x" : "y", samples);
                    const std::string mp3 = source.substr(0, source.size() - 4) + ".mp3";
                    fs::copy_file(PathFromUtf8(source), PathFromUtf8(mp3));
                    changed = InstallChant(InstallRequest{pick(2) ? source : mp3, fresh.Game(),
                                                          which.id, which.kind},
                                           Decoder())
                                  .has_value();
                    break;
                }
                case 2:
                    changed = RemoveChant(fresh.Game(), chant()).has_value();
                    break;
                case 3: {
                    const auto repaired = RepairChants(fresh.Game(), pick(2) == 0);
                    changed = repaired && (repaired->linesAdded + repaired->linesRemoved) > 0;
                    break;
                }
                case 4: {
                    BatchPlan plan;
                    for (int i = pick(3) + 1; i > 0; --i) {
                        plan.items.push_back(BatchItem{chant(), Source("z", samples)});
                    }
                    const auto batch = InstallMany(fresh.Game(), plan, Decoder(), 2, {});
                    changed = batch && !(batch->installed.empty() && batch->replaced.empty());
                    break;
                }
            }
            changes += changed ? 1 : 0;
        }
        ASSERT_EQ(ListChanges(fresh.Game())->size(), static_cast<std::size_t>(changes))
            << "seed " << seed;
        for (int undo = 0; undo < changes; ++undo) {
            const auto undone = UndoLatestChange(fresh.Game());
            ASSERT_TRUE(undone.has_value()) << "seed " << seed << ": " << undone.error();
        }
        EXPECT_EQ(test::GameState(fresh), start) << "seed " << seed << ", " << steps << " steps";
        EXPECT_TRUE(ListChanges(fresh.Game())->empty());
    }
}

}  // namespace
}  // namespace stadivox
