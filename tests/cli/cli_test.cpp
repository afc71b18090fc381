// The real stadivox-cli, run as a script would run it: exit status, standard output, JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"

namespace stadivox {
namespace {

struct CliRun {
    int status = -1;
    std::string out;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

CliRun Cli(const std::string& arguments, const std::string& program = STADIVOX_CLI) {
    CliRun run;
    // Standard error is not a terminal here: no progress bar may reach the output.
    FILE* pipe = ::popen((Quoted(program) + " " + arguments + " 2>&1").c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.out.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class CliTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder music;

    std::string Game() const { return "--game " + Quoted(game.Game().text()) + " "; }
};

TEST_F(CliTest, InstallListRemove) {
    const fs::path mp3 = music.Write(
        "chant.mp3", test::ReadBytes(PathFromUtf8(test::CorpusFile("mono-8k-mpeg25.mp3"))));
    CliRun run = Cli(Game() + "install --team 0042 " + Quoted(Utf8FromPath(mp3)));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "no progress bar without a terminal";
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_tm_0042.wav"));

    run = Cli(Game() + "list --json");
    ASSERT_EQ(run.status, 0) << run.out;
    const auto json = nlohmann::json::parse(run.out);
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

    run = Cli(Game() + "remove --team 42");
    EXPECT_EQ(run.status, 1) << "42 is not 0042";
    run = Cli(Game() + "remove --team 0042");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(game.ListBytes(), test::kRealisticList + std::string("\r\n"));
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_tm_0042.wav"));
}

TEST_F(CliTest, CheckReportsEachFindingAndRepairMendsThem) {
    game.root.Write("game/data/sounds/fm_pl_9.wav",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    CliRun run = Cli(Game() + "check");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "player 9: file-without-line\nplayer 123: line-without-file\n"
              "team 45: line-without-file\n");

    run = Cli(Game() + "repair --drop-missing");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "1 line(s) added, 2 line(s) removed\n");
    run = Cli(Game() + "check --json");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(nlohmann::json::parse(run.out)["clean"], true);
    EXPECT_TRUE(fs::exists(game.root / "game/data/match events/match_sounds.cfg.bak"));
}

struct UsageCase {
    const char* name;
    std::string arguments;
    int status;
    const char* says;
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class CliUsageTest : public CliTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitStatusAndReason) {
    music.Write("a.wav", "RIFF");
    const CliRun run =
        Cli(Game() + GetParam().arguments + " " + Quoted(Utf8FromPath(music / "a.wav")));
    EXPECT_EQ(run.status, GetParam().status) << run.out;
    EXPECT_NE(run.out.find(GetParam().says), std::string::npos) << run.out;
    EXPECT_EQ(game.ListBytes(), test::kRealisticList) << "nothing changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    testing::Values(UsageCase{"NoKind", "install 7", 2, "stadivox-cli:"},
                    UsageCase{"BothKinds", "install --player --team 7", 2, "stadivox-cli:"},
                    UsageCase{"UnknownCommand", "play", 2, "stadivox-cli:"},
                    UsageCase{"ElevenDigits", "install --player 12345678901", 1, "1 to 10 digits"},
                    UsageCase{"Letters", "install --player 12a", 1, "1 to 10 digits"}),
    test::CaseName());

TEST_F(CliTest, InstallManyReportsWhatItSkipped) {
    music.Write("pl_1.wav", "RIFF one");
    music.Write("pl_2.mp3", "no sound here");
    const CliRun run = Cli(Game() + "install-many " + Quoted(music.path().string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("installed player 1 from"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("skipped " + Utf8FromPath(music / "pl_2.mp3")), std::string::npos);
    EXPECT_NE(run.out.find("1 installed, 0 replaced, 1 skipped"), std::string::npos);
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_1.wav"));
}

TEST_F(CliTest, WithoutGameTheProgramsSettingsNameTheGame) {
    test::TempFolder program;
    const fs::path copy = program / "stadivox-cli";
    fs::copy_file(STADIVOX_CLI, copy);
    program.Write("settings.ini", "[Settings]\r\nFMPath=" + game.Game().text() + "\r\n");
    const CliRun run = Cli("check", Utf8FromPath(copy));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("player 123: line-without-file"), std::string::npos) << run.out;
}

TEST_F(CliTest, MissingListIsAFailure) {
    fs::remove(game.List());
    const CliRun run = Cli(Game() + "list");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no match-sounds list"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace stadivox
