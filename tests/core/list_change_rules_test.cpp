// The rules every change of the list follows, whichever command makes it: one lock per game,
// a read-only or linked list, lists that are no plain 8-bit text, and failures on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

#include <string>
#include <vector>

#include "case_name.h"
#include "core/change_history.h"
#include "core/chant_catalogue.h"
#include "core/chant_install.h"
#include "core/game_lock.h"
#include "core/install_many.h"
#include "core/match_sounds.h"
#include "game_fixture.h"

namespace stadivox {
namespace {

const std::string P7 = R"(SOUND_PLAYER_CHANT, "FM_pl_7", 0, 1, 2, 0)";
const std::string P8 = R"(SOUND_PLAYER_CHANT, "FM_pl_8", 0, 1, 2, 0)";

// A PCM WAV the game plays: 8 kHz, mono, 16 bits, one sample.
const std::string kWav{
    "RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0"
    "data\x02\0\0\0\0\0",
    46};

// Every command that changes the list, as the windows and the command line call it.
enum class Command { Install, Register, Remove, Repair, InstallMany };

struct Outcome {
    bool succeeded = false;
    std::string message;
    std::optional<InstallError> installError{};
};

Outcome RunCommand(Command command, const test::GameFixture& game, const test::TempFolder& music) {
    const ChantDecoder decoder = [](const std::string&,
                                    const std::string& target) -> std::expected<void, std::string> {
        WriteFileAtomically(PathFromUtf8(target), kWav);
        return {};
    };
    switch (command) {
        case Command::Install: {
            const auto result = InstallChant(InstallRequest{Utf8FromPath(music / "pl_9.wav"),
                                                            game.Game(), "9", ChantKind::Player},
                                             decoder);
            if (!result) {
                return {false, result.error().detail, result.error().error};
            }
            return {true, ""};
        }
        case Command::Register: {
            const auto result = RegisterChantLine(game.Game(), P8);
            return {result.has_value(), result ? "" : result.error().message};
        }
        case Command::Remove: {
            const auto result = RemoveChant(game.Game(), ChantRef{ChantKind::Player, "7"});
            return {result.has_value(), result ? "" : result.error()};
        }
        case Command::Repair: {
            const auto result = RepairChants(game.Game(), true);
            return {result.has_value(), result ? "" : result.error()};
        }
        case Command::InstallMany: {
            const auto plan = PlanFromFolder(music.path(), std::nullopt);
            const auto result = InstallMany(game.Game(), *plan, decoder, 2, {});
            return {result.has_value(), result ? "" : result.error()};
        }
    }
    return {};
}

const std::vector<Command> kAllCommands = {Command::Install, Command::Register, Command::Remove,
                                           Command::Repair, Command::InstallMany};

class ListRulesTest : public testing::TestWithParam<Command> {
protected:
    // Player 7 has its file and line; player 8's file has no line yet; a source for player 9.
    test::GameFixture game{P7 + "\r\n#\r\n"};
    test::TempFolder music;

    void SetUp() override {
        game.root.Write("game/data/sounds/fm_pl_7.wav", kWav);
        game.root.Write("game/data/sounds/fm_pl_8.wav", kWav);
        music.Write("pl_9.wav", kWav);
    }
    std::string Sounds() const { return test::ListFolder(game.Sounds()); }
    // The sounds folder's names and bytes, and the changes the history holds.
    std::string SoundsAndHistory() const {
        std::string state = Sounds();
        for (const fs::directory_entry& file : fs::directory_iterator(game.Sounds())) {
            state += "\n" + test::ReadBytes(file.path());
        }
        const auto changes = ListChanges(game.Game());
        return state +
               "\nchanges: " + (changes ? std::to_string(changes->size()) : changes.error());
    }
};

// A list in UTF-16, or with lone CRs for line ends, is refused by every command, which then
// changes nothing; appending UTF-8 lines to it would give the game a list it cannot read.
TEST_P(ListRulesTest, ListThatIsNoPlainTextIsRefusedAndKept) {
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("#\0\r\0\n\0", 6);
    const std::string loneCrs = P7 + "\r#\r";
    for (const std::string& list : {utf16, loneCrs}) {
        game.root.Write("game/data/match events/match_sounds.cfg", list);
        const std::string before = SoundsAndHistory();
        const Outcome outcome = RunCommand(GetParam(), game, music);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_NE(outcome.message.find("does not read or change"), std::string::npos)
            << outcome.message;
        EXPECT_EQ(game.ListBytes(), list);
        EXPECT_EQ(SoundsAndHistory(), before) << "no chant goes in that its line cannot follow";
    }
    EXPECT_FALSE(ReadCatalogue(game.Game()).has_value()) << "list and check refuse it too";
}

// A list marked read-only is refused by every command alike, even where a rename could
// replace it (and even for root).
TEST_P(ListRulesTest, ReadOnlyListIsRefusedByEveryCommand) {
    const std::string before = game.ListBytes();
    const std::string files = SoundsAndHistory();
    fs::permissions(game.List(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Outcome outcome = RunCommand(GetParam(), game, music);
    fs::permissions(game.List(), fs::perms::owner_all);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.message.find("read-only"), std::string::npos) << outcome.message;
    EXPECT_EQ(game.ListBytes(), before);
    EXPECT_EQ(SoundsAndHistory(), files) << "the chant went in without its line";
}

#ifndef _WIN32
// A list that is a link is changed where it points, and stays a link.
TEST_P(ListRulesTest, LinkedListIsWrittenThroughAndStaysALink) {
    const fs::path real = game.root.Write("elsewhere/match_sounds.cfg", game.ListBytes());
    fs::remove(game.List());
    fs::create_symlink(real, game.List());
    const Outcome outcome = RunCommand(GetParam(), game, music);
    ASSERT_TRUE(outcome.succeeded) << outcome.message;
    EXPECT_TRUE(fs::is_symlink(game.List()));
    EXPECT_EQ(fs::read_symlink(game.List()), real);
    EXPECT_NE(test::ReadBytes(real), P7 + "\r\n#\r\n") << "the change reached the real list";
}
#endif

// Another program holds the game: every command waits briefly, then says the game is busy and
// changes nothing.
TEST_P(ListRulesTest, BusyGameIsReportedAndNothingChanges) {
    const auto held = LockGame(game.Game());
    ASSERT_TRUE(held.has_value()) << held.error().message;
    const std::string before = game.ListBytes();
    const std::string files = Sounds();
    const Outcome outcome = RunCommand(GetParam(), game, music);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.message, GameBusyMessage(game.Game()));
    if (GetParam() == Command::Install) {
        EXPECT_EQ(outcome.installError, InstallError::GameBusy);
    }
    EXPECT_EQ(game.ListBytes(), before);
    EXPECT_EQ(Sounds(), files);
}

std::string CommandName(const testing::TestParamInfo<Command>& command) {
    constexpr const char* kNames[] = {"Install", "Register", "Remove", "Repair", "InstallMany"};
    return kNames[static_cast<int>(command.param)];
}

INSTANTIATE_TEST_SUITE_P(Commands, ListRulesTest, testing::ValuesIn(kAllCommands), CommandName);

TEST(GameLock, IsFreeAgainOnceReleased) {
    test::GameFixture game;
    {
        const auto first = LockGame(game.Game());
        ASSERT_TRUE(first.has_value());
        const auto second = LockGame(game.Game(), std::chrono::milliseconds(50));
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().problem, LockProblem::Busy);
        EXPECT_EQ(second.error().message, GameBusyMessage(game.Game()));
    }
    EXPECT_TRUE(LockGame(game.Game(), std::chrono::milliseconds(50)).has_value());
    EXPECT_TRUE(fs::exists(LockFileOf(game.Game()))) << "the lock file stays for the next one";
}

// A program that finds the game busy is told at once who holds it, as the holder wrote itself
// into the lock file.
TEST(GameLock, AWaitingProgramIsToldWhoHoldsTheGame) {
    test::GameFixture game;
    const auto held = LockGame(game.Game());
    ASSERT_TRUE(held.has_value());
    int told = 0;
    std::optional<LockHolder> holder;
    const auto waited = LockGame(game.Game(), std::chrono::milliseconds(100),
                                 [&](const std::optional<LockHolder>& who) {
                                     ++told;
                                     holder = who;
                                 });
    EXPECT_FALSE(waited.has_value());
    EXPECT_EQ(told, 1) << "once, when the wait begins";
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, CurrentProcessId());
    EXPECT_EQ(holder->program, ThisProgramAsHolder(0).program);
    EXPECT_FALSE(holder->program.empty());
}

// A holder that shows it is at work (a chant levelled, then the next) keeps a program waiting
// past the usual wait; one that shows nothing is given up on after it.
TEST(GameLock, AHolderAtWorkIsWaitedFor) {
    for (const bool working : {true, false}) {
        test::GameFixture game;
        std::atomic<bool> held = false;
        std::jthread holder([&] {
            const auto lock = LockGame(game.Game());
            held = lock.has_value();
            // Longer than the waiting program's wait, in steps shorter than it.
            for (int step = 0; step < 12; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (working) {
                    lock->Progressed();
                }
            }
        });
        while (!held) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto waited = LockGame(game.Game(), std::chrono::milliseconds(500));
        EXPECT_EQ(waited.has_value(), working) << (working ? "at work" : "showing nothing");
    }
}

TEST(LockHolder, ReadsBackWhatItWrites) {
    const LockHolder holder{4242, "stadivox-cli", 7};
    EXPECT_EQ(ParseLockHolder(LockHolderText(holder)), holder);
    EXPECT_EQ(ParseLockHolder(LockHolderText({1, "my program=x", 0}))->program, "my_program_x");
    for (const char* text : {"", "pid=12", "steps=3", "pid=x steps=1", "\x7f\x01 junk"}) {
        EXPECT_EQ(ParseLockHolder(text), std::nullopt) << text;
    }
}

// Removing a chant whose list cannot be put in place: the chant's file is still there, and
// the list is as it was. (A folder in the way of the backup fails the last step.)
TEST(RemoveOrder, ListThatCannotBeReplacedLeavesTheFileToo) {
    test::GameFixture game{P7 + "\r\n#\r\n"};
    game.root.Write("game/data/sounds/fm_pl_7.wav", kWav);
    game.root.Write("game/data/match events/match_sounds.cfg.bak/in the way", "");
    const auto removed = RemoveChant(game.Game(), ChantRef{ChantKind::Player, "7"});
    ASSERT_FALSE(removed.has_value());
    EXPECT_NE(removed.error().find("nothing was changed"), std::string::npos) << removed.error();
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_7.wav"), kWav);
    EXPECT_EQ(game.ListBytes(), P7 + "\r\n#\r\n");
}

#ifndef _WIN32
// A full disk while the line is appended: the list is cut back to what it was, and the failure
// says so. A file size limit gives the same short write a full disk gives.
TEST(FailedAppend, LeavesTheListAsItWas) {
    test::GameFixture game{"#\r\n"};
    test::TempFolder music;
    const fs::path source = music.Write("a.wav", kWav);
    std::expected<bool, RegistrationFailure> registered;
    InstallResult installed;
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{8, limit.rlim_max};  // the list's 3 bytes and "SOUN"
        ::setrlimit(RLIMIT_FSIZE, &small);
        registered = RegisterChantLine(game.Game(), P7);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
    }
    ASSERT_FALSE(registered.has_value());
    EXPECT_NE(registered.error().message.find("left as it was"), std::string::npos)
        << registered.error().message;
    EXPECT_EQ(game.ListBytes(), "#\r\n");
}

// A full disk when the chant's line is appended, after the chant went in: the chant is put back
// (a new one taken out again), the list cut back, and the change leaves no record; a batch,
// which writes its list before it puts any chant in place, changes nothing either. The list is
// the largest file written, so a size limit just above it stops only the list's write.
struct FullDiskCase {
    const char* name;
    Command command;
    bool replacing;  // the chant's file is there before
};

void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

class FullDiskTest : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDiskTest, FailedAppendPutsTheChantBack) {
    const std::string list = "# " + std::string(8000, 'x') + "\r\n#\r\n";
    test::GameFixture game{list};
    test::TempFolder music;
    music.Write("pl_9.wav", kWav);
    if (GetParam().replacing) {
        game.root.Write("game/data/sounds/fm_pl_9.wav", std::string(kWav) + "old");
    }
    const std::string sounds = test::ListFolder(game.Sounds());
    const std::string old =
        GetParam().replacing ? test::ReadBytes(game.Sounds() / "fm_pl_9.wav") : std::string();
    Outcome outcome;
    {
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit small{list.size() + 4, limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        outcome = RunCommand(GetParam().command, game, music);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.message.find("nothing was changed"), std::string::npos) << outcome.message;
    EXPECT_EQ(game.ListBytes(), list);
    EXPECT_EQ(test::ListFolder(game.Sounds()), sounds);
    if (GetParam().replacing) {
        EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_9.wav"), old);
    }
    const auto changes = ListChanges(game.Game());
    ASSERT_TRUE(changes.has_value()) << changes.error();
    EXPECT_TRUE(changes->empty()) << changes->front().what;
}

INSTANTIATE_TEST_SUITE_P(Commands, FullDiskTest,
                         testing::Values(FullDiskCase{"NewChant", Command::Install, false},
                                         FullDiskCase{"Replacement", Command::Install, true},
                                         FullDiskCase{"Batch", Command::InstallMany, false},
                                         FullDiskCase{"BatchReplacing", Command::InstallMany,
                                                      true}),
                         test::CaseName());
#endif

}  // namespace
}  // namespace stadivox
