// The real stadivox-cli, run as a script would run it: exit status, standard output, JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"
#include "run_program.h"

#ifdef _WIN32
#include "windows_game_keys.h"
#endif

namespace stadivox {
namespace {

using Arguments = std::vector<std::string>;

test::ProgramRun Cli(const Arguments& arguments, const fs::path& program = STADIVOX_CLI) {
    // Standard error is not a terminal here: no progress bar may reach the output.
    return test::RunProgram(program, arguments);
}

Arguments operator+(Arguments first, const Arguments& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class CliTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder music;

    Arguments Game() const { return {"--game", game.Game().text()}; }
};

TEST_F(CliTest, InstallListRemove) {
    const fs::path mp3 = music.Write(
        "chant.mp3", test::ReadBytes(PathFromUtf8(test::CorpusFile("mono-8k-mpeg25.mp3"))));
    test::ProgramRun run = Cli(Game() + Arguments{"install", "--team", "0042", Utf8FromPath(mp3)});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find('\r'), std::string::npos) << "no progress bar without a terminal";
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_tm_0042.wav"));

    run = Cli(Game() + Arguments{"list", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto json = nlohmann::json::parse(run.output);
    EXPECT_EQ(json["game"], game.Game().text());
    ASSERT_EQ(json["chants"].size(), 3u);  // FM_pl_123 and FM_tm_45 of the list, and the new one
    const auto& installed = json["chants"][1];  // players, then teams by number
    EXPECT_EQ(installed["kind"], "team");
    EXPECT_EQ(installed["id"], "0042");
    EXPECT_EQ(installed["files"][0]["name"], "fm_tm_0042.wav");
    EXPECT_EQ(installed["files"][0]["rate"], 8000);
    EXPECT_EQ(installed["files"][0]["playable"], true);
    EXPECT_EQ(installed["lines"], nlohmann::json::array({6}));
    EXPECT_TRUE(installed["findings"].empty());
    EXPECT_EQ(json["chants"][0]["findings"], nlohmann::json::array({"line-without-file"}));
    EXPECT_EQ(json["clean"], false);

    run = Cli(Game() + Arguments{"remove", "--team", "42"});
    EXPECT_EQ(run.status, 1) << "42 is not 0042";
    run = Cli(Game() + Arguments{"remove", "--team", "0042"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(game.ListBytes(), test::kRealisticList + std::string("\r\n"));
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_tm_0042.wav"));
}

TEST(CliSelfTest, ComparesAllCoresWithOneDecoderFileByFile) {
    const std::string exact = test::CorpusFile("pieces-vbr.mp3");
    const std::string junk = test::CorpusFile("pieces-junk.mp3");
    test::ProgramRun run = Cli({"self-test", exact, junk});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, exact + ": the same 3528000 bytes on all cores as on one\n" + junk +
                              ": decoded on one core only (not a stream the pieces reproduce "
                              "exactly)\n");

    run = Cli({"self-test", exact, exact + ".missing"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(".missing: cannot be decoded\n"), std::string::npos) << run.output;
}

TEST_F(CliTest, CheckReportsEachFindingAndRepairMendsThem) {
    game.root.Write("game/data/sounds/fm_pl_9.wav",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    test::ProgramRun run = Cli(Game() + Arguments{"check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "player 9: file-without-line\nplayer 123: line-without-file\n"
              "team 45: line-without-file\n");

    run = Cli(Game() + Arguments{"repair", "--drop-missing"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "1 line(s) added, 2 line(s) removed\n");
    run = Cli(Game() + Arguments{"check", "--json"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(nlohmann::json::parse(run.output)["clean"], true);
    EXPECT_TRUE(fs::exists(game.root / "game/data/match events/match_sounds.cfg.bak"));
}

struct UsageCase {
    const char* name;
    Arguments arguments;
    int status;
    const char* says;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class CliUsageTest : public CliTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitStatusAndReason) {
    music.Write("a.wav", "RIFF");
    const test::ProgramRun run =
        Cli(Game() + GetParam().arguments + Arguments{Utf8FromPath(music / "a.wav")});
    EXPECT_EQ(run.status, GetParam().status) << run.output;
    EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
    EXPECT_EQ(game.ListBytes(), test::kRealisticList) << "nothing changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    testing::Values(
        UsageCase{"NoKind", {"install", "7"}, 2, "stadivox-cli:"},
        UsageCase{"BothKinds", {"install", "--player", "--team", "7"}, 2, "stadivox-cli:"},
        UsageCase{"UnknownCommand", {"play"}, 2, "stadivox-cli:"},
        // A malformed ID is wrong usage too.
        UsageCase{"ElevenDigits", {"install", "--player", "12345678901"}, 2, "1 to 10 digits"},
        UsageCase{"Letters", {"install", "--player", "12a"}, 2, "1 to 10 digits"}),
    test::CaseName());

TEST_F(CliTest, InstallManyReportsWhatItSkipped) {
    music.Write("pl_1.wav", "RIFF one");
    music.Write("pl_2.mp3", "no sound here");
    const test::ProgramRun run =
        Cli(Game() + Arguments{"install-many", Utf8FromPath(music.path())});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("installed player 1 from"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("skipped " + Utf8FromPath(music / "pl_2.mp3")), std::string::npos);
    EXPECT_NE(run.output.find("1 installed, 0 replaced, 1 skipped"), std::string::npos);
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_1.wav"));
}

TEST_F(CliTest, WithoutGameTheProgramsSettingsNameTheGame) {
    test::TempFolder program;
    const fs::path copy = program.path() / fs::path(STADIVOX_CLI).filename();
    fs::copy_file(STADIVOX_CLI, copy);
    program.Write("settings.ini", "[Settings]\r\nFMPath=" + game.Game().text() + "\r\n");
    const test::ProgramRun run = Cli({"check"}, copy);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("player 123: line-without-file"), std::string::npos) << run.output;
}

TEST_F(CliTest, MissingListIsAFailure) {
    fs::remove(game.List());
    const test::ProgramRun run = Cli(Game() + Arguments{"list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no match-sounds list"), std::string::npos) << run.output;
}

// Names outside any one code page: the arguments, the files, and the output all keep them.
TEST_F(CliTest, NamesInOtherScriptsPassThrough) {
    test::GameFixture cyrillic;
    const fs::path renamed = cyrillic.root / "Игра «ФМ» ⚽";
    fs::rename(cyrillic.root / "game", renamed);
    const std::string gameText = Utf8FromPath(renamed);
    const fs::path wav = music.Write(
        "кричалка №1.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));

    test::ProgramRun run =
        Cli({"--game", gameText, "install", "--player", "77", Utf8FromPath(wav)});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(renamed / "data/sounds/fm_pl_77.wav"));

    run = Cli({"--game", gameText, "list", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(nlohmann::json::parse(run.output)["game"], GameFolder(gameText).text());

    run = Cli({"--game", gameText + "-none", "list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Игра «ФМ» ⚽-none"), std::string::npos) << run.output;
}

#ifdef _WIN32
// Without --game and without settings beside the program, the game's key in the registry's
// 32-bit view names the game, as it does for the windows.
TEST_F(CliTest, WithoutGameOrSettingsTheRegistryNamesTheGame) {
    test::TempFolder program;
    const fs::path copy = program.path() / fs::path(STADIVOX_CLI).filename();
    fs::copy_file(STADIVOX_CLI, copy);
    const test::GameKeys keys;
    keys.Add(kFullGameKey, PathFromUtf8(game.Game().text()).wstring().c_str());
    const test::ProgramRun run = Cli({"check"}, copy);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("team 45: line-without-file"), std::string::npos) << run.output;
}
#endif

}  // namespace
}  // namespace stadivox
