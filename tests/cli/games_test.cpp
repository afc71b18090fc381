// stadivox-cli finding the game by itself: `games`, and the game taken without --game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "fake_home.h"
#include "run_program.h"
#include "temp_folder.h"

#ifdef _WIN32
#include "windows_game_keys.h"
#else
#include "scoped_environment.h"
#endif

namespace stadivox {
namespace {

#ifndef _WIN32
using Key = test::FakeHome::Key;

// A home whose games only the search finds: the default Wine prefix holds none of the game's
// keys, and the program has no settings beside it.
class CliGamesTest : public testing::Test {
protected:
    CliGamesTest() : home(folder.path()) {
        environment.Set("HOME", Utf8FromPath(home.root()));
        environment.Set("XDG_CONFIG_HOME", std::nullopt);
        environment.Set("XDG_DATA_HOME", std::nullopt);
        environment.Set("WINEPREFIX", Utf8FromPath(home / "empty prefix"));
        home.Prefix("empty prefix", {});
        fs::copy_file(STADIVOX_CLI, cli);
    }

    // A game in a Bottles bottle with one chant line in its list.
    fs::path Bottle(const std::string& name, GameEdition edition) const {
        const fs::path prefix =
            home.Prefix(".local/share/bottles/bottles/" + name, {{edition, "FM"}});
        home.Write(Utf8FromPath(prefix / "drive_c/FM/data/match events/match_sounds.cfg"),
                   "SOUND_PLAYER_CHANT, \"FM_pl_" + name + "\", 0, 1, 2, 0\r\n#\r\n");
        return fs::canonical(prefix / "drive_c/FM");
    }

    test::ProgramRun Cli(const std::vector<std::string>& arguments) const {
        return test::RunProgram(cli, arguments);
    }

    test::TempFolder folder;
    test::FakeHome home;
    test::ScopedEnvironment environment;
    test::TempFolder program;
    fs::path cli = program.path() / "stadivox-cli";
};

TEST_F(CliGamesTest, GamesListsEveryCopyWithItsSourceAndEdition) {
    const fs::path full = Bottle("1", GameEdition::Full);
    const fs::path steam = home.SteamApp(home / ".local/share/Steam", "10800",
                                         "Football Manager 2009", "Football Manager 2009");
    test::ProgramRun run = Cli({"games", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto json = nlohmann::json::parse(run.output);
    ASSERT_EQ(json["games"].size(), 2u) << run.output;
    EXPECT_EQ(json["games"][0]["folder"], Utf8FromPath(steam));
    EXPECT_EQ(json["games"][0]["source"], "steam");
    EXPECT_EQ(json["games"][0]["edition"], "full");
    EXPECT_TRUE(fs::equivalent(json["games"][1]["folder"].get<std::string>(), full));
    EXPECT_EQ(json["games"][1]["source"], "bottles");

    run = Cli({"games"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')),
              "full  steam        " + Utf8FromPath(steam));
}

TEST_F(CliGamesTest, WithoutGameTheOneGameFoundIsTaken) {
    Bottle("77", GameEdition::Demo);
    const test::ProgramRun run = Cli({"list"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("player 77"), std::string::npos) << run.output;
}

TEST_F(CliGamesTest, WithSeveralFoundTheUserNamesOne) {
    const fs::path first = Bottle("1", GameEdition::Full);
    const fs::path second = Bottle("2", GameEdition::Demo);
    const test::ProgramRun run = Cli({"list"});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("--game \"" + Utf8FromPath(first) + "\"  (bottles, full)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("--game \"" + Utf8FromPath(second) + "\"  (bottles, demo)"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(Cli({"--game", Utf8FromPath(second), "list"}).status, 0);
}

TEST_F(CliGamesTest, NoGameFound) {
    const test::ProgramRun run = Cli({"games"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "No game found.\n");
}
#else
// On Windows the game's keys name it, each edition with its own key, the demo's first.
TEST(CliGames, TheGamesKeysNameEachEdition) {
    test::TempFolder folder;
    fs::create_directories(folder / "Full/data");
    fs::create_directories(folder / "Demo/data");
    const test::GameKeys keys;
    keys.Add(kFullGameKey, (folder / "Full").wstring().c_str());
    keys.Add(kDemoKey, (folder / "Demo").wstring().c_str());
    const test::ProgramRun run = test::RunProgram(STADIVOX_CLI, {"games", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto json = nlohmann::json::parse(run.output);
    ASSERT_EQ(json["games"].size(), 2u) << run.output;
    EXPECT_EQ(json["games"][0]["folder"], Utf8FromPath(folder / "Demo"));
    EXPECT_EQ(json["games"][0]["source"], "registry");
    EXPECT_EQ(json["games"][0]["edition"], "demo");
    EXPECT_EQ(json["games"][1]["folder"], Utf8FromPath(folder / "Full"));
    EXPECT_EQ(json["games"][1]["edition"], "full");
}
#endif

}  // namespace
}  // namespace stadivox
