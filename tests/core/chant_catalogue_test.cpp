#include "core/chant_catalogue.h"

#include "core/change_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "core/match_sounds_list.h"
#include "game_fixture.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

const std::string P7 = R"(SOUND_PLAYER_CHANT, "FM_pl_7", 0, 1, 2, 0)";
const std::string P8 = R"(SOUND_PLAYER_CHANT, "FM_pl_8", 0, 1, 2, 0)";
const std::string T7 = R"(SOUND_TEAM_CHANT, "FM_tm_7", 0, 1, 2, 0)";
const std::string kGoal = R"(SOUND_CROWD_GOAL, "crowd_goal", 0, 1, 2, 0)";

// A 44-byte PCM WAV header and a second of silence: 8 kHz, mono, 16 bits.
std::string PlayableWav() {
    std::string wav = "RIFF";
    const auto put32 = [&wav](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const auto put16 = [&wav](std::uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    put32(36 + 16000);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    wav += "data";
    put32(16000);
    wav += std::string(16000, '\0');
    return wav;
}

class CatalogueTest : public testing::Test {
protected:
    test::GameFixture game{""};

    void List(const std::string& bytes) const {
        game.root.Write("game/data/match events/match_sounds.cfg", bytes);
    }
    void Sound(const std::string& name, const std::string& bytes = PlayableWav()) const {
        game.root.Write("game/data/sounds/" + name, bytes);
    }
    Catalogue Read() const {
        auto catalogue = ReadCatalogue(game.Game());
        EXPECT_TRUE(catalogue.has_value()) << catalogue.error();
        return catalogue.value_or(Catalogue{});
    }
};

TEST_F(CatalogueTest, JoinsFilesAndLinesIntoChants) {
    List(kGoal + "\r\n" + P7 + "\r\n" + T7 + "\r\n#\r\n");
    Sound("fm_pl_7.wav");
    Sound("fm_tm_7.wav");
    Sound("crowd_goal.wav");
    Sound("notes.txt", "x");
    const Catalogue catalogue = Read();
    ASSERT_EQ(catalogue.chants.size(), 2u);
    const CatalogueChant& player = catalogue.chants[0];
    EXPECT_EQ(player.chant, (ChantRef{ChantKind::Player, "7"}));
    EXPECT_EQ(player.lines, std::vector<std::size_t>{2});
    ASSERT_EQ(player.files.size(), 1u);
    EXPECT_EQ(player.files[0].name, "fm_pl_7.wav");
    EXPECT_EQ(player.files[0].size, 16044u);
    ASSERT_TRUE(player.files[0].wav.has_value());
    EXPECT_DOUBLE_EQ(player.files[0].wav->Seconds(), 1.0);
    EXPECT_TRUE(player.findings.empty());
    EXPECT_EQ(catalogue.chants[1].chant, (ChantRef{ChantKind::Team, "7"}));
    EXPECT_TRUE(catalogue.Clean());
}

struct FindingCase {
    const char* name;
    std::string list;
    // Each a playable WAV, unless named *.bad.wav (an MP3 file), *.short.wav (cut short: the
    // header promises a second, the file holds a tenth) or *.streamed.wav (sizes unknown).
    std::vector<std::string> files;
    std::vector<Finding> findings;  // of the catalogue's only chant
};

void PrintTo(const FindingCase& c, std::ostream* out) {
    *out << c.name;
}

class FindingTest : public CatalogueTest, public testing::WithParamInterface<FindingCase> {};

TEST_P(FindingTest, EachProblemIsFound) {
    List(GetParam().list);
    for (const std::string& file : GetParam().files) {
        if (file == "fm_pl_7.bad.wav") {
            Sound("fm_pl_7.wav", "ID3 an MP3 file under a WAV name");
        } else if (file == "fm_pl_7.short.wav") {
            Sound("fm_pl_7.wav", PlayableWav().substr(0, 44 + 1600));
        } else if (file == "fm_pl_7.streamed.wav") {
            Sound("fm_pl_7.wav", PlayableWav().replace(40, 4, "\xff\xff\xff\xff"));
        } else {
            Sound(file);
        }
    }
    const Catalogue catalogue = Read();
    ASSERT_EQ(catalogue.chants.size(), 1u);
    EXPECT_EQ(catalogue.chants[0].findings, GetParam().findings);
    EXPECT_FALSE(catalogue.Clean());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindingTest,
    testing::Values(
        FindingCase{"FileWithoutLine", "#\r\n", {"fm_pl_7.wav"}, {Finding::FileWithoutLine}},
        FindingCase{"LineWithoutFile", P7 + "\r\n", {}, {Finding::LineWithoutFile}},
        FindingCase{"LineTwice", P7 + "\r\n" + P7 + "\n", {"fm_pl_7.wav"}, {Finding::LineTwice}},
        FindingCase{"LineWithExtraBlanksIsTheChantsLine",
                    "  SOUND_PLAYER_CHANT ,  \"FM_pl_7\" ,0,1,2,0\r\n" + P7 + "\r\n",
                    {"fm_pl_7.wav"},
                    {Finding::LineTwice}},
        FindingCase{"NameCase", P7 + "\r\n", {"FM_PL_7.WAV"}, {Finding::NameCase}},
        FindingCase{"NotPlayable", P7 + "\r\n", {"fm_pl_7.bad.wav"}, {Finding::NotPlayable}},
        FindingCase{"CutShort", P7 + "\r\n", {"fm_pl_7.short.wav"}, {Finding::SizeMismatch}},
        FindingCase{
            "SizesUnknown", P7 + "\r\n", {"fm_pl_7.streamed.wav"}, {Finding::SizeMismatch}}),
    test::CaseName());

TEST_F(CatalogueTest, MissingListIsAnError) {
    fs::remove(game.List());
    EXPECT_FALSE(ReadCatalogue(game.Game()).has_value());
}

TEST_F(CatalogueTest, OrderIsPlayersThenTeamsByNumber) {
    List("#\r\n");
    for (const char* name :
         {"fm_tm_2.wav", "fm_pl_10.wav", "fm_pl_9.wav", "fm_pl_007.wav", "fm_pl_7.wav"}) {
        Sound(name);
    }
    std::vector<std::string> order;
    for (const CatalogueChant& entry : Read().chants) {
        order.push_back(std::string(KindName(entry.chant.kind)) + entry.chant.id);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"player7", "player007", "player9", "player10", "team2"}));
}

// What remove and repair do to a list: every byte that is not theirs stays.
struct ChangeCase {
    const char* name;
    std::string before;
    std::vector<std::string> files;
    enum { RemovePlayer7, Repair, RepairDroppingMissing } action;
    std::string after;
    std::vector<std::string> filesAfter;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangeTest : public CatalogueTest, public testing::WithParamInterface<ChangeCase> {};

std::string FileNames(const fs::path& folder) {
    std::string names = test::ListFolder(folder);
    return names;
}

TEST_P(ChangeTest, ListAfterTheChange) {
    const ChangeCase& c = GetParam();
    List(c.before);
    for (const std::string& file : c.files) {
        Sound(file);
    }
    std::expected<ChantChange, std::string> change;
    switch (c.action) {
        case ChangeCase::RemovePlayer7:
            change = RemoveChant(game.Game(), ChantRef{ChantKind::Player, "7"});
            break;
        case ChangeCase::Repair:
            change = RepairChants(game.Game(), false);
            break;
        case ChangeCase::RepairDroppingMissing:
            change = RepairChants(game.Game(), true);
            break;
    }
    ASSERT_TRUE(change.has_value()) << change.error();
    EXPECT_EQ(game.ListBytes(), c.after);
    std::string expectedFiles;
    for (const std::string& file : c.filesAfter) {
        expectedFiles += (expectedFiles.empty() ? "" : " ") + file;
    }
    EXPECT_EQ(FileNames(game.Sounds()), expectedFiles);
    const fs::path backup = game.root / "game/data/match events/match_sounds.cfg.bak";
    if (c.after != c.before) {
        EXPECT_EQ(test::ReadBytes(backup), c.before) << "the list as it was is kept";
    } else {
        EXPECT_FALSE(fs::exists(backup)) << "an unchanged list is not rewritten";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTest,
    testing::Values(
        ChangeCase{"RemoveKeepsEveryOtherByte",
                   kGoal + "\n" + P7 + "\r\n; note\r\n" + T7 + "\r\n#\r\n\r\nlast",
                   {"fm_pl_7.wav", "fm_tm_7.wav"},
                   ChangeCase::RemovePlayer7,
                   kGoal + "\n; note\r\n" + T7 + "\r\n#\r\n\r\nlast",
                   {"fm_tm_7.wav"}},
        ChangeCase{"RemoveEveryLineOfTheChant",
                   P7 + "\r\n" + P8 + "\r\n  " + P7 + "  \n" + P7,
                   {"fm_pl_7.wav", "FM_PL_7.WAV"},
                   ChangeCase::RemovePlayer7,
                   P8 + "\r\n",
                   {}},
        ChangeCase{"RemoveAFileWithoutALine",
                   "#\r\n",
                   {"fm_pl_7.wav"},
                   ChangeCase::RemovePlayer7,
                   "#\r\n",
                   {}},
        ChangeCase{"RepairRegistersByTheInstallsRule",
                   kGoal + "\r\n#\r\n",
                   {"fm_pl_7.wav", "fm_tm_7.wav"},
                   ChangeCase::Repair,
                   kGoal + "\r\n#\r\n\r\n" + P7 + "\r\n" + T7 + "\r\n",
                   {"fm_pl_7.wav", "fm_tm_7.wav"}},
        ChangeCase{"RepairEndsAnUnterminatedLastLineFirst",
                   kGoal,
                   {"fm_pl_7.wav"},
                   ChangeCase::Repair,
                   kGoal + "\r\n" + P7 + "\r\n",
                   {"fm_pl_7.wav"}},
        ChangeCase{
            "RepairKeepsLinesWithoutFiles", P8 + "\r\n", {}, ChangeCase::Repair, P8 + "\r\n", {}},
        ChangeCase{"RepairDropsLinesWithoutFilesOnRequest",
                   P8 + "\r\n" + kGoal + "\n" + P7 + "\r\n",
                   {"fm_pl_7.wav"},
                   ChangeCase::RepairDroppingMissing,
                   kGoal + "\n" + P7 + "\r\n",
                   {"fm_pl_7.wav"}}),
    test::CaseName());

TEST_F(CatalogueTest, RemovingAChantThatIsNotThereChangesNothing) {
    List(P8 + "\r\n");
    const auto change = RemoveChant(game.Game(), ChantRef{ChantKind::Player, "7"});
    ASSERT_FALSE(change.has_value());
    EXPECT_EQ(change.error(), "The game has no player chant 7.");
    EXPECT_EQ(game.ListBytes(), P8 + "\r\n");
}

// Several chants go as one change: their lines and files (a file without a line too), every
// other byte of the list kept, and one undo brings every one of them back to the byte.
TEST_F(CatalogueTest, SeveralChantsAreRemovedAsOneChangeThatOneUndoTakesBack) {
    const std::string before = kGoal + "\r\n" + P7 + "\r\n" + P8 + "\r\n" + T7 + "\r\n";
    List(before);
    Sound("fm_pl_7.wav");
    Sound("fm_pl_8.wav", PlayableWav() + "8");
    Sound("fm_tm_7.wav", PlayableWav() + "t");
    Sound("fm_pl_9.wav", PlayableWav() + "9");
    const auto change =
        RemoveChants(game.Game(), {ChantRef{ChantKind::Player, "7"}, ChantRef{ChantKind::Team, "7"},
                                   ChantRef{ChantKind::Player, "9"}});
    ASSERT_TRUE(change.has_value()) << change.error();
    EXPECT_EQ(change->linesRemoved, 2u);
    EXPECT_EQ(change->filesRemoved, 3u);
    EXPECT_EQ(game.ListBytes(), kGoal + "\r\n" + P8 + "\r\n");
    EXPECT_EQ(FileNames(game.Sounds()), "fm_pl_8.wav");
    const auto changes = ListChanges(game.Game());
    ASSERT_TRUE(changes.has_value());
    ASSERT_EQ(changes->size(), 1u) << "one change in the history";
    EXPECT_EQ(changes->front().what, "removal of 3 chants");

    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_EQ(game.ListBytes(), before);
    EXPECT_EQ(FileNames(game.Sounds()), "fm_pl_7.wav fm_pl_8.wav fm_pl_9.wav fm_tm_7.wav");
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_tm_7.wav"), PlayableWav() + "t");
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_9.wav"), PlayableWav() + "9");
}

// One chant asked for that the game lacks, and none goes.
TEST_F(CatalogueTest, RemovingSeveralWhenOneIsNotThereChangesNothing) {
    List(P7 + "\r\n");
    Sound("fm_pl_7.wav");
    const auto change = RemoveChants(
        game.Game(), {ChantRef{ChantKind::Player, "7"}, ChantRef{ChantKind::Team, "7"}});
    ASSERT_FALSE(change.has_value());
    EXPECT_EQ(change.error(), "The game has no team chant 7.");
    EXPECT_EQ(game.ListBytes(), P7 + "\r\n");
    EXPECT_EQ(FileNames(game.Sounds()), "fm_pl_7.wav");
    EXPECT_TRUE(ListChanges(game.Game())->empty());
}

TEST_F(CatalogueTest, ListChangedMeanwhileIsNotOverwritten) {
    List(P7 + "\r\n");
    const std::string before = game.ListBytes();
    List(P7 + "\r\n" + P8 + "\r\n");  // another tool added a line
    const auto replaced = ReplaceMatchSoundsList(game.Game(), before, "");
    ASSERT_FALSE(replaced.has_value());
    EXPECT_NE(replaced.error().find("changed meanwhile"), std::string::npos);
    EXPECT_EQ(game.ListBytes(), P7 + "\r\n" + P8 + "\r\n");
}

TEST_F(CatalogueTest, MissingSoundsFolderDropsNoLine) {
    List(P7 + "\r\n" + P8 + "\r\n");
    fs::remove_all(game.Sounds());
    const Catalogue catalogue = Read();
    EXPECT_EQ(catalogue.chants.size(), 2u) << "the lines are chants without files";
    EXPECT_FALSE(RepairChants(game.Game(), true).has_value());
    EXPECT_EQ(game.ListBytes(), P7 + "\r\n" + P8 + "\r\n");
}

#ifndef _WIN32
TEST_F(CatalogueTest, SoundsFolderThatCannotBeReadIsAnErrorNotAnEmptyFolder) {
    List(P7 + "\r\n");
    Sound("fm_pl_7.wav");
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.Sounds(), fs::perms::owner_all);
    std::expected<ChantChange, std::string> repaired;
    std::expected<ChantChange, std::string> removed;
    bool readable = true;
    {
        test::ActAsUnprivilegedUser nobody;
        readable = ReadCatalogue(game.Game()).has_value();
        repaired = RepairChants(game.Game(), true);
        removed = RemoveChant(game.Game(), ChantRef{ChantKind::Player, "7"});
    }
    EXPECT_FALSE(readable);
    EXPECT_FALSE(repaired.has_value());
    EXPECT_FALSE(removed.has_value());
    EXPECT_EQ(game.ListBytes(), P7 + "\r\n");
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_7.wav"));
}

TEST_F(CatalogueTest, ReadOnlyListIsReportedAndKept) {
    List("#\r\n");
    Sound("fm_pl_7.wav");
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.root / "game/data/match events",
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    std::expected<ChantChange, std::string> change;
    {
        test::ActAsUnprivilegedUser nobody;
        change = RepairChants(game.Game(), false);
    }
    ASSERT_FALSE(change.has_value());
    EXPECT_NE(change.error().find("Permission denied"), std::string::npos) << change.error();
    EXPECT_EQ(game.ListBytes(), "#\r\n");
}
#endif

}  // namespace
}  // namespace stadivox
