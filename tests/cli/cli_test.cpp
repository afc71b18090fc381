// The real stadivox-cli, run as a script would run it: exit status, standard output, JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "core/file_system.h"
#include "core/game_lock.h"
#include "core/match_sounds_text.h"
#include "game_fixture.h"
#include "playable_wav.h"
#include "reference_samples.h"
#include "run_program.h"
#include "scoped_environment.h"
#include "wav_file.h"

#ifdef _WIN32
#include "windows_game_keys.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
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

// Every audio name installs from the command line, one by one or as a batch; a WAV file the game
// cannot play is converted and says so, a file without audio replaces nothing, and `check` then
// finds every chant playable.
TEST_F(CliTest, EveryFormatInstallsAndCheckFindsNothingUnplayable) {
    const auto corpus = [](const char* name) {
        return test::ReadBytes(PathFromUtf8(test::CorpusFile(name)));
    };
    test::ProgramRun run =
        Cli(Game() + Arguments{"install", "--player", "1",
                               Utf8FromPath(music.Write("chant.WEBM", corpus("stereo-48k.webm")))});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("converted"), std::string::npos) << run.output;
    run = Cli(Game() + Arguments{"install", "--player", "2",
                                 Utf8FromPath(music.Write("float.wav", corpus("float-32.wav")))});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("converted: the game cannot play this WAV file"), std::string::npos)
        << run.output;
    // The sound itself, not only a playable header: float samples made 16-bit as ffmpeg does.
    EXPECT_TRUE(
        test::SamplesMatch(test::ParseWav(test::ReadBytes(game.Sounds() / "fm_pl_2.wav")).data,
                           test::ReferenceSamples("float-32.wav.ref.s16"), 0));
    const std::string before = game.ListBytes();
    run = Cli(Game() + Arguments{"install", "--player", "2",
                                 Utf8FromPath(music.Write("nothing.m4a", "no audio"))});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("No audio that Stadivox can decode"), std::string::npos)
        << run.output;
    EXPECT_EQ(game.ListBytes(), before);

    test::TempFolder squad;
    squad.Write("pl_3.flac", corpus("mono-44k.flac"));
    squad.Write("pl_4.Opus", corpus("stereo-48k.opus"));
    squad.Write("pl_5.m4a", corpus("mono-44k.m4a"));
    squad.Write("pl_6.aac", corpus("stereo-48k.aac"));
    squad.Write("pl_7.oga", corpus("mono-44k.ogg"));
    squad.Write("pl_8.wav", corpus("six-channels.wav"));
    squad.Write("pl_9.mp4", corpus("six-channels.m4a"));
    squad.Write("cover.jpg", "JFIF");
    run = Cli(Game() + Arguments{"install-many", Utf8FromPath(squad.path())});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("7 installed, 0 replaced, 0 skipped"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("converted " + Utf8FromPath(squad / "pl_8.wav")), std::string::npos)
        << run.output;
    // Each chant holds what a reference decoder (ffmpeg) makes of its file: exact for the lossless
    // and PCM ones and Vorbis, within a step for Opus and AAC (see the install tests' tolerances).
    struct Installed {
        const char* id;
        const char* reference;
        int tolerance;
    };
    for (const Installed& c :
         {Installed{"3", "mono-44k.flac.ref.s16", 0}, Installed{"4", "stereo-48k.opus.ref.s16", 1},
          Installed{"5", "mono-44k.m4a.ref.s16", 1}, Installed{"6", "stereo-48k.aac.ref.s16", 1},
          Installed{"7", "mono-44k.ogg.ref.s16", 0}, Installed{"8", "six-channels.wav.ref.s16", 0},
          Installed{"9", "six-channels.m4a.ref.s16", 1}}) {
        const std::string installed =
            test::ReadBytes(game.Sounds() / ("fm_pl_" + std::string(c.id) + ".wav"));
        EXPECT_TRUE(test::SamplesMatch(test::ParseWav(installed).data,
                                       test::ReferenceSamples(c.reference), c.tolerance))
            << c.reference;
    }

    run = Cli(Game() + Arguments{"check"});
    EXPECT_EQ(run.output.find("not-playable"), std::string::npos) << run.output;
    run = Cli(Game() + Arguments{"list", "--json"});
    const auto json = nlohmann::json::parse(run.output);
    std::size_t chants = 0;
    for (const auto& chant : json["chants"]) {
        for (const auto& file : chant["files"]) {
            ++chants;
            EXPECT_EQ(file["playable"], true) << file["name"];
            EXPECT_EQ(file["bits"], 16) << file["name"];
        }
    }
    EXPECT_EQ(chants, 9u);
}

// A command that finds the game busy says at once that it waits, and for whom, before it gives
// up saying the game is busy.
TEST_F(CliTest, ABusyGameIsWaitedForAndItsHolderNamed) {
    const auto held = LockGame(game.Game());
    ASSERT_TRUE(held.has_value());
    const test::ProgramRun run = Cli(Game() + Arguments{"repair"});
    EXPECT_EQ(run.status, 1) << run.output;
    const std::size_t waiting = run.output.find("waiting for another program (");
    EXPECT_NE(waiting, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pid " + std::to_string(CurrentProcessId()) +
                              ") to finish with this game..."),
              std::string::npos)
        << run.output;
    EXPECT_GT(run.output.find("The game is busy"), waiting) << run.output;
}

// The decoders' own notes on a damaged MP3 (a stream size that no longer fits, frames that do
// not parse) never reach the output: what the program says is all there is.
TEST_F(CliTest, ADamagedMp3InstallsWithoutTheDecodersNotes) {
    std::string mp3 = test::ReadBytes(PathFromUtf8(test::CorpusFile("pieces-vbr.mp3")));
    // Runs of junk each short enough to resync over, together more than a percent of the file.
    for (const std::size_t sixth : {5u, 4u, 3u, 2u}) {
        mp3.insert(mp3.size() * sixth / 6, std::string(800, '\x5a'));
    }
    const fs::path damaged = music.Write("damaged.mp3", mp3);
    const test::ProgramRun run =
        Cli(Game() + Arguments{"install", "--player", "31", Utf8FromPath(damaged)});
    EXPECT_EQ(run.status, 0) << run.output;
    // One line, the program's own: "installed player 31: <the chant file>".
    EXPECT_TRUE(run.output.starts_with("installed player 31: ")) << run.output;
    EXPECT_TRUE(run.output.ends_with("fm_pl_31.wav\n")) << run.output;
    EXPECT_EQ(std::ranges::count(run.output, '\n'), 1) << run.output;
}

// A file of another format is never cut into pieces: there is nothing to compare, and it is said.
TEST(CliSelfTest, OtherFormatsAreNamedAsSuch) {
    const std::string wav = test::CorpusFile("tone44k.wav");
    const test::ProgramRun run = Cli({"self-test", wav});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, wav +
                              ": not an MPEG audio file: nothing to compare (only MP3s are "
                              "decoded in pieces)\n");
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

// A chant cut, faded and levelled on its way in; then the game's chants levelled as one change,
// which undo takes back to the byte.
TEST_F(CliTest, InstallShapedThenLevelAndUndo) {
    const fs::path wav =
        music.Write("chant.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    test::ProgramRun run =
        Cli(Game() + Arguments{"install", "--player", "7", Utf8FromPath(wav), "--start", "1",
                               "--end", "3", "--fade-out", "0.5", "--loudness", "-20"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("-20.0 LUFS"), std::string::npos) << run.output;
    const std::string installed = test::ReadBytes(game.Sounds() / "fm_pl_7.wav");
    const test::WavFile chant = test::ParseWav(installed);
    EXPECT_EQ(chant.bitsPerSample, 16);
    EXPECT_EQ(chant.dataSize, 2 * chant.sampleRate * chant.blockAlign) << "two seconds, exactly";
    const std::string list = game.ListBytes();

    run = Cli(Game() + Arguments{"level", "--all", "--loudness", "game"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("too few chants"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("levelled player 7: -16.0 LUFS"), std::string::npos) << run.output;
    EXPECT_NE(test::ReadBytes(game.Sounds() / "fm_pl_7.wav"), installed);
    run = Cli(Game() + Arguments{"list", "--json", "--loudness"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto chants = nlohmann::json::parse(run.output)["chants"];
    for (const auto& listed : chants) {
        if (listed["id"] == "7") {
            EXPECT_NEAR(listed["loudness"]["integrated"].get<double>(), -16.0, 0.1);
            EXPECT_LE(listed["loudness"]["true_peak"].get<double>(), -1.0);
        } else {
            EXPECT_TRUE(listed["loudness"]["integrated"].is_null()) << "no file the game plays";
        }
    }

    run = Cli(Game() + Arguments{"undo"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_7.wav"), installed);
    EXPECT_EQ(game.ListBytes(), list);

    EXPECT_EQ(Cli(Game() + Arguments{"level", "--loudness", "-10"}).status, 2) << "which chant?";
    EXPECT_EQ(Cli(Game() + Arguments{"level", "--all", "--loudness", "loud"}).status, 2);
    run = Cli(Game() + Arguments{"install", "--player", "8", Utf8FromPath(wav), "--start", "9"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_8.wav"))
        << "a cut past the end installs nothing";
}

// `level --all` names every chant it cannot level, and a skip is a failure for a script.
TEST_F(CliTest, LevelAllNamesTheChantsItSkips) {
    const std::string tone = test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav")));
    game.root.Write("game/data/sounds/fm_pl_7.wav", tone);
    std::string float32 = tone;
    float32[20] = 3;  // IEEE float: no WAV the game plays
    float32[34] = 32;
    game.root.Write("game/data/sounds/fm_pl_8.wav", float32);
    const test::ProgramRun run = Cli(Game() + Arguments{"level", "--all", "--loudness", "-20"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("levelled player 7: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("skipped player 8: no chant file the game plays"), std::string::npos)
        << run.output;
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_8.wav"), float32);
}

// An install the list cannot take, or of a WAV file that is no chant, fails and leaves the game
// as it was; `check` names a chant whose header disagrees with its size.
TEST_F(CliTest, InstallThatIsRefusedLeavesTheGameAsItWas) {
    const std::string tone = test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav")));
    const fs::path whole = music.Write("whole.wav", tone);
    const fs::path cut = music.Write("cut.wav", tone.substr(0, 100));
    const std::string list = game.ListBytes();

    fs::permissions(game.List(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    test::ProgramRun run = Cli(Game() + Arguments{"install", "--player", "7", Utf8FromPath(whole)});
    fs::permissions(game.List(), fs::perms::owner_all);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Nothing was installed. The match-sounds list is read-only"),
              std::string::npos)
        << run.output;

    run = Cli(Game() + Arguments{"install", "--player", "8", Utf8FromPath(cut)});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Nothing was installed, because the WAV file is cut short: its "
                              "header says 4.0 s of sound, the file holds 0.0 s."),
              std::string::npos)
        << run.output;
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), list);
    run = Cli(Game() + Arguments{"history"});
    EXPECT_EQ(run.output.find("player"), std::string::npos) << run.output;

    game.root.Write("game/data/sounds/fm_pl_9.wav", tone.substr(0, 100));
    run = Cli(Game() + Arguments{"check", "--json"});
    EXPECT_EQ(run.status, 1) << run.output;
    const auto json = nlohmann::json::parse(run.output);
    bool named = false;
    for (const auto& chant : json["chants"]) {
        if (chant["id"] == "9") {
            named =
                chant["findings"] == nlohmann::json::array({"file-without-line", "size-mismatch"});
        }
    }
    EXPECT_TRUE(named) << run.output;
}

// A WAV file whose header was written before its length was known (to a pipe) is decoded to
// the sound it holds, every sample of it, with a header that says its size.
TEST_F(CliTest, WavOfUnknownLengthIsDecodedWhole) {
    const std::string tone = test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav")));
    std::string streamed = tone;
    streamed.replace(4, 4, "\xff\xff\xff\xff");
    streamed.replace(40, 4, "\xff\xff\xff\xff");
    const fs::path source = music.Write("streamed.wav", streamed);
    const test::ProgramRun run =
        Cli(Game() + Arguments{"install", "--player", "7", Utf8FromPath(source)});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("converted"), std::string::npos) << run.output;
    const test::WavFile chant = test::ParseWav(test::ReadBytes(game.Sounds() / "fm_pl_7.wav"));
    EXPECT_EQ(chant.data, tone.substr(44)) << "the samples of the source";
    EXPECT_EQ(chant.dataSize, tone.size() - 44);
    EXPECT_TRUE(Cli(Game() + Arguments{"check"}).output.find("size-mismatch") == std::string::npos);
}

TEST_F(CliTest, VersionIsTheProjects) {
    const test::ProgramRun run = Cli({"--version"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "stadivox-cli " STADIVOX_PROJECT_VERSION "\n");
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
    run = Cli(Game() + Arguments{"check"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "clean: 1 chant(s), nothing found\n");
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
        UsageCase{"UnknownCommandIsNamed", {"play"}, 2, "there is no command \"play\""},
        // Malformed values of the shaping options are wrong usage, as a malformed ID is.
        UsageCase{
            "LoudnessInDecibels", {"install", "--player", "7", "--loudness", "-16dB"}, 2, "LUFS"},
        UsageCase{"NegativeStart", {"install", "--player", "7", "--start", "-1"}, 2, "--start"},
        UsageCase{
            "NegativeFade", {"install", "--player", "7", "--fade-out", "-2"}, 2, "--fade-out"},
        // A malformed ID is wrong usage too.
        UsageCase{"ElevenDigits", {"install", "--player", "12345678901"}, 2, "1 to 10 digits"},
        UsageCase{"Letters", {"install", "--player", "12a"}, 2, "1 to 10 digits"}),
    test::CaseName());

TEST_F(CliTest, InstallManyReportsWhatItSkipped) {
    music.Write("pl_1.wav", test::PlayableWav("one"));
    music.Write("pl_2.mp3", "no sound here");
    const test::ProgramRun run =
        Cli(Game() + Arguments{"install-many", Utf8FromPath(music.path())});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("installed player 1 from"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("skipped " + Utf8FromPath(music / "pl_2.mp3")), std::string::npos);
    EXPECT_NE(run.output.find("1 installed, 0 replaced, 1 skipped"), std::string::npos);
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_1.wav"));
}

// A list whose lines ask for a loudness, a cut and fades; a bad value skips its line only, named
// by number and column; a line that stops at its path is copied as ever.
TEST_F(CliTest, InstallManyListShapesItsChants) {
    music.Write("chant.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    music.Write("team.wav", test::PlayableWav("a team chant"));
    music.Write("squad.txt",
                "player\t7\tchant.wav\t-20\t1\t3\t\t0.5\n"
                "player\t8\tchant.wav\t-20\t1\tlater\n"
                "team\t9\tteam.wav\n");
    const test::ProgramRun run =
        Cli(Game() + Arguments{"install-many", Utf8FromPath(music / "squad.txt")});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("installed player 7 from " + Utf8FromPath(music / "chant.wav") +
                              ": -20.0 LUFS"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("skipped line 2: the end is not a number of seconds"),
              std::string::npos)
        << run.output;
    const test::WavFile chant = test::ParseWav(test::ReadBytes(game.Sounds() / "fm_pl_7.wav"));
    EXPECT_EQ(chant.dataSize, 2 * chant.sampleRate * chant.blockAlign) << "two seconds, exactly";
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_tm_9.wav"), test::PlayableWav("a team chant"));
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_8.wav"));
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

// How often the list holds a chant's line.
std::size_t LinesOf(const std::string& list, ChantKind kind, const std::string& id) {
    std::size_t count = 0;
    for (const ListLine& line : SplitListLines(list)) {
        count += line.text == ChantLine(kind, id) ? 1U : 0U;
    }
    return count;
}

// Installs, removes, repairs and a batch run at once as separate programs on one game; every
// change a program reports as done is there at the end, and no line is written twice.
TEST(CliRace, EveryReportedSuccessHolds) {
    const std::string wav = test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav")));
    for (int round = 0; round < 3; ++round) {
        std::string list = test::kRealisticList;
        test::GameFixture game(list);
        test::TempFolder music;
        for (int id = 201; id <= 205; ++id) {
            game.root.Write("game/data/sounds/fm_pl_" + std::to_string(id) + ".wav", wav);
            list += ChantLine(ChantKind::Player, std::to_string(id)) + "\r\n";
        }
        game.root.Write("game/data/match events/match_sounds.cfg", list);
        const std::string source = Utf8FromPath(music.Write("chant.wav", wav));
        music.Write("squad/pl_401.wav", wav);
        music.Write("squad/pl_402.wav", wav);

        struct Job {
            Arguments arguments;
            test::ProgramRun run;
        };
        std::vector<Job> jobs;
        const Arguments at{"--game", game.Game().text()};
        for (int id = 301; id <= 310; ++id) {
            jobs.push_back({at + Arguments{"install", "--player", std::to_string(id), source}, {}});
        }
        for (int twice = 0; twice < 2; ++twice) {
            jobs.push_back({at + Arguments{"install", "--player", "399", source}, {}});
        }
        for (int id = 201; id <= 205; ++id) {
            jobs.push_back({at + Arguments{"remove", "--player", std::to_string(id)}, {}});
        }
        jobs.push_back({at + Arguments{"repair"}, {}});
        jobs.push_back({at + Arguments{"repair", "--drop-missing"}, {}});
        jobs.push_back({at + Arguments{"install-many", Utf8FromPath(music / "squad")}, {}});
        {
            std::vector<std::jthread> running;
            for (Job& job : jobs) {
                running.emplace_back([&job] { job.run = Cli(job.arguments); });
            }
        }

        const std::string after = game.ListBytes();
        std::size_t succeeded = 0;
        for (const Job& job : jobs) {
            if (job.run.status != 0) {
                continue;
            }
            ++succeeded;
            const std::string& command = job.arguments[2];
            if (command == "install") {
                const std::string& id = job.arguments[4];
                EXPECT_EQ(LinesOf(after, ChantKind::Player, id), 1u) << "install of " << id;
                EXPECT_TRUE(fs::exists(game.Sounds() / ("fm_pl_" + id + ".wav")));
            } else if (command == "remove") {
                const std::string& id = job.arguments[4];
                EXPECT_EQ(LinesOf(after, ChantKind::Player, id), 0u) << "removal of " << id;
                EXPECT_FALSE(fs::exists(game.Sounds() / ("fm_pl_" + id + ".wav")));
            } else if (command == "install-many") {
                EXPECT_EQ(LinesOf(after, ChantKind::Player, "401"), 1u);
                EXPECT_EQ(LinesOf(after, ChantKind::Player, "402"), 1u);
            }
        }
        // A program that gives up says the game is busy: nothing else goes wrong in a race. (On a
        // loaded machine, Wine's slow starts can keep a program waiting past the lock's few
        // seconds; everything normally gets its turn.)
        for (const Job& job : jobs) {
            if (job.run.status != 0) {
                EXPECT_NE(job.run.output.find("The game is busy"), std::string::npos)
                    << "round " << round << ", " << job.arguments[2] << ": " << job.run.output;
            }
        }
        EXPECT_GE(succeeded, jobs.size() / 2) << "round " << round;
        EXPECT_EQ(test::ListFolder(game.Sounds()).find(".tmp"), std::string::npos);
    }
}

TEST_F(CliTest, HistoryListsTheChangesAndUndoTakesThemBack) {
    const std::string before = game.ListBytes();
    const fs::path wav =
        music.Write("a.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    ASSERT_EQ(Cli(Game() + Arguments{"install", "--player", "7", Utf8FromPath(wav)}).status, 0);
    ASSERT_EQ(Cli(Game() + Arguments{"remove", "--team", "45"}).status, 0);

    test::ProgramRun run = Cli(Game() + Arguments{"history", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto json = nlohmann::json::parse(run.output);
    ASSERT_EQ(json["changes"].size(), 2u);
    EXPECT_EQ(json["changes"][0]["what"], "removal of team 45");
    EXPECT_EQ(json["changes"][0]["kind"], "remove");
    EXPECT_EQ(json["changes"][1]["what"], "install of player 7");
    EXPECT_EQ(json["changes"][1]["files"], nlohmann::json::array({"fm_pl_7.wav"}));
    run = Cli(Game() + Arguments{"history"});
    EXPECT_NE(run.output.find("removal of team 45"), std::string::npos) << run.output;

    run = Cli(Game() + Arguments{"undo"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "undid removal of team 45\n");
    run = Cli(Game() + Arguments{"undo"});
    EXPECT_EQ(run.output, "undid install of player 7\n");
    run = Cli(Game() + Arguments{"undo"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Nothing to undo"), std::string::npos) << run.output;
    EXPECT_EQ(game.ListBytes(), before);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

// The history says how much it holds against its bounds, and --keep drops the oldest changes.
TEST_F(CliTest, HistoryShowsItsSizeAndKeepDropsTheOldest) {
    const fs::path wav =
        music.Write("a.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    for (const char* id : {"7", "8", "9"}) {
        ASSERT_EQ(Cli(Game() + Arguments{"install", "--player", id, Utf8FromPath(wav)}).status, 0);
    }
    test::ProgramRun run = Cli(Game() + Arguments{"history"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 change(s) of at most 100, "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" of at most 1024 MiB"), std::string::npos) << run.output;

    run = Cli(Game() + Arguments{"history", "--keep", "1", "--json"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto json = nlohmann::json::parse(run.output);
    EXPECT_EQ(json["dropped"],
              nlohmann::json::array({"install of player 7", "install of player 8"}));
    ASSERT_EQ(json["changes"].size(), 1u);
    EXPECT_EQ(json["changes"][0]["what"], "install of player 9");
    EXPECT_EQ(json["max_changes"], 100);
    EXPECT_GT(json["bytes"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(Cli(Game() + Arguments{"undo"}).status, 0);
    run = Cli(Game() + Arguments{"undo"});
    EXPECT_NE(run.output.find("Nothing to undo"), std::string::npos) << run.output;
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav fm_pl_8.wav");
}

// A file the game cannot play is a finding, and repair leaves it without a line.
TEST_F(CliTest, RepairRegistersOnlyWhatCheckAccepts) {
    game.root.Write("game/data/sounds/fm_pl_9.wav", "RIFF!");
    game.root.Write("game/data/sounds/fm_pl_8.wav",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
    test::ProgramRun run = Cli(Game() + Arguments{"check"});
    EXPECT_NE(run.output.find("player 9: not-playable"), std::string::npos) << run.output;
    run = Cli(Game() + Arguments{"repair"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("not registered: player 9: not-playable"), std::string::npos)
        << run.output;
    EXPECT_EQ(LinesOf(game.ListBytes(), ChantKind::Player, "9"), 0u);
    EXPECT_EQ(LinesOf(game.ListBytes(), ChantKind::Player, "8"), 1u);
}

// Only regular files are read as sources, whatever their names: a folder or a device is said to
// be one, not taken for a file with the wrong name.
TEST_F(CliTest, SourcesThatAreNoFilesAreSaidToBeSo) {
    fs::create_directories(music / "songs");
    struct Case {
        fs::path source;
        const char* says;
    };
    std::vector<Case> cases{{music / "songs", "a folder, not a file"}};
#ifndef _WIN32
    cases.push_back({"/dev/zero", "a device, not a file"});
    ASSERT_EQ(::mkfifo(Utf8FromPath(music / "pipe").c_str(), 0600), 0);
    cases.push_back({music / "pipe", "a pipe, not a file"});
#endif
    for (const Case& c : cases) {
        const test::ProgramRun run =
            Cli(Game() + Arguments{"install", "--player", "7", Utf8FromPath(c.source)});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("name must end"), std::string::npos) << run.output;
    }
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

// A folder the user named that holds no game is named as such, without telling them to name one.
TEST_F(CliTest, ANamedFolderThatIsNoGameIsSaidToBeSo) {
    const std::string folder = Utf8FromPath(music / "not a game");
    for (const Arguments& command :
         {Arguments{"history"}, Arguments{"undo"}, Arguments{"remove", "--player", "7"}}) {
        const test::ProgramRun run = Cli(Arguments{"--game", folder} + command);
        EXPECT_EQ(run.status, 1) << command.front() << ": " << run.output;
        EXPECT_NE(run.output.find("No game found at " + folder), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("with --game"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(music / "not a game"));
}

// Whatever repair leaves that check still finds is named, and the exit status says it.
TEST_F(CliTest, RepairNamesWhatItLeaves) {
    game.root.Write("game/data/match events/match_sounds.cfg",
                    std::string(test::kRealisticList) + ChantLine(ChantKind::Player, "5") + "\r\n" +
                        ChantLine(ChantKind::Player, "5") + "\r\n" +
                        ChantLine(ChantKind::Team, "6") + "\r\n");
    game.root.Write("game/data/sounds/fm_pl_5.wav", test::PlayableWav("five"));
    game.root.Write("game/data/sounds/fm_tm_6.wav", "RIFF, and no more");
    const test::ProgramRun run = Cli(Game() + Arguments{"repair", "--drop-missing"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("left as found: player 5: line-twice"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("left as found: team 6: not-playable"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("player 123"), std::string::npos) << "its line was dropped";
}

// The file names' column is as wide as the longest name, so that the figures line up.
TEST_F(CliTest, ListLinesUpItsColumns) {
    game.root.Write("game/data/sounds/fm_pl_1.wav", test::PlayableWav("one"));
    game.root.Write("game/data/sounds/fm_pl_1234567890.wav", test::PlayableWav("ten"));
    const test::ProgramRun run = Cli(Game() + Arguments{"list"});
    std::vector<std::size_t> columns;
    for (std::size_t at = run.output.find(".wav"); at != std::string::npos;
         at = run.output.find(".wav", at + 1)) {
        const std::size_t lineStart = run.output.rfind('\n', at) + 1;
        columns.push_back(run.output.find(" s ", at) - lineStart);
    }
    ASSERT_EQ(columns.size(), 2u) << run.output;
    EXPECT_EQ(columns[0], columns[1]) << run.output;
}

#ifndef _WIN32
// Without --game and with no game anywhere, nothing is made anywhere: no data/sounds in the
// Wine prefix's drive_c (the folder the windows fall back to).
TEST_F(CliTest, NoGameFoundChangesNothing) {
    test::TempFolder home;
    test::TempFolder program;
    const fs::path copy = program.path() / fs::path(STADIVOX_CLI).filename();
    fs::copy_file(STADIVOX_CLI, copy);
    fs::create_directories(home / "prefix/drive_c");
    test::ScopedEnvironment environment;
    environment.Set("HOME", Utf8FromPath(home.path()));
    environment.Set("WINEPREFIX", Utf8FromPath(home / "prefix"));
    environment.Set("XDG_DATA_HOME", Utf8FromPath(home / "data"));
    environment.Set("XDG_CONFIG_HOME", Utf8FromPath(home / "config"));
    const fs::path wav = music.Write("a.wav", "RIFF");
    // Every command that works on a game says so: none takes the fallback folder for a game.
    for (const Arguments& command :
         {Arguments{"install", "--player", "7", Utf8FromPath(wav)},
          Arguments{"install-many", "--player", Utf8FromPath(music.path())}, Arguments{"list"},
          Arguments{"check"}, Arguments{"history"}, Arguments{"undo"},
          Arguments{"remove", "--team", "7"}, Arguments{"repair"},
          Arguments{"level", "--all", "--loudness", "-16"}}) {
        const test::ProgramRun run = Cli(command, copy);
        EXPECT_EQ(run.status, 1) << command.front() << ": " << run.output;
        EXPECT_NE(run.output.find("No game found"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("drive_c"), std::string::npos) << run.output;
    }
    EXPECT_EQ(test::ListFolder(home / "prefix/drive_c"), "");
}
#endif

#ifndef _WIN32
// Starts the command line and kills it after `delay`, as a power cut or a closed terminal
// would stop it: wherever it was.
void RunAndKill(const Arguments& arguments, std::chrono::microseconds delay) {
    std::vector<std::string> texts{STADIVOX_CLI};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, 0);
        ::dup2(nothing, 1);
        ::dup2(nothing, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The chant files and the list: what undoing every change must give back.
std::map<std::string, std::string> ChantState(const test::GameFixture& game) {
    std::map<std::string, std::string> state{{"(list)", game.ListBytes()}};
    for (const auto& entry : fs::directory_iterator(game.Sounds())) {
        const std::string name = Utf8FromPath(entry.path().filename());
        if (!IsTemporaryFileName(name)) {
            state[name] = test::ReadBytes(entry.path());
        }
    }
    return state;
}

// A change killed at any moment, and an undo killed at any moment, leave a history whose undo
// gives back the game as it was before the change.
TEST_F(CliTest, KilledChangesAndUndosAreTakenBackWhole) {
    const std::string wav = test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav")));
    std::string list = test::kRealisticList;
    for (const char* id : {"1", "2", "3"}) {
        game.root.Write("game/data/sounds/fm_pl_" + std::string(id) + ".wav", wav);
        list += ChantLine(ChantKind::Player, id) + "\r\n";
    }
    game.root.Write("game/data/match events/match_sounds.cfg", list);
    game.root.Write("game/data/sounds/fm_tm_9.wav", wav);  // a file without its line
    const std::string source = Utf8FromPath(music.Write("chant.wav", wav + "other"));
    music.Write("squad/pl_2.wav", wav + "new");
    music.Write("squad/pl_5.wav", wav);
    const auto start = ChantState(game);
    const auto undoAll = [this] {
        while (Cli(Game() + Arguments{"undo"}).status == 0) {
        }
    };
    const std::vector<Arguments> commands = {
        {"install", "--player", "2", source},
        {"remove", "--player", "1"},
        {"install-many", Utf8FromPath(music / "squad")},
        {"repair", "--drop-missing"},
    };
    // A change here takes some 10 to 40 ms; the kills sweep that in steps of 1.7 ms.
    for (int step = 0; step <= 24; ++step) {
        const auto delay = std::chrono::microseconds(1700 * step);
        for (const Arguments& command : commands) {
            RunAndKill(Game() + command, delay);
            undoAll();
            ASSERT_EQ(ChantState(game), start)
                << command[0] << " killed after " << delay.count() << " µs";

            ASSERT_EQ(Cli(Game() + command).status, 0) << command[0];
            RunAndKill(Game() + Arguments{"undo"}, delay);
            undoAll();
            ASSERT_EQ(ChantState(game), start)
                << "undo of " << command[0] << " killed after " << delay.count() << " µs";
        }
    }
}
#endif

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
