// Records in the game's history that this program did not write: the history lives in the game's
// folder, which others can write too, so an undo trusts no value it reads back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/change_history.h"
#include "core/change_record.h"
#include "core/chant_install.h"
#include "game_fixture.h"
#include "playable_wav.h"

namespace stadivox {
namespace {

std::string HashText(std::uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

class CraftedRecordTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder elsewhere;  // a folder of the user's, outside the game
    fs::path victim;             // beside the game folder: three folders up from data/sounds
    fs::path farVictim;

    void SetUp() override {
        game.root.Write("game/data/sounds/fm_pl_7.wav", "the user's own chant");
        victim = game.root.Write("victim.txt", "precious");
        farVictim = elsewhere.Write("far.txt", "precious too");
    }

    fs::path Record() const { return game.root / "game/stadivox/history/00000001"; }

    // A record as this program writes it for the install of player 7: undoing it removes
    // fm_pl_7.wav and leaves the list as it is.
    std::vector<std::string> Lines() const {
        return {"state=done",
                "kind=install",
                "what=install of player 7",
                "time=2026-12-15T21:55:03Z",
                "list=none",
                "after=" + HashText(ListHash(game.ListBytes())),
                "absent=fm_pl_7.wav"};
    }

    void WriteRecord(const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        fs::create_directories(Record() / "files");
        game.root.Write("game/stadivox/history/00000001/change.txt", text);
    }
};

// The first release wrote no format line: its records are read and undone as before.
TEST_F(CraftedRecordTest, ARecordAsTheFirstReleaseWroteItIsUndone) {
    WriteRecord(Lines());
    const auto undone = UndoLatestChange(game.Game());
    ASSERT_TRUE(undone.has_value()) << undone.error();
    EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_7.wav"));
}

// Each case replaces one line of that record. The name cases would reach the files outside the
// game, on Linux or on Windows; the others hold values this program never writes.
TEST_F(CraftedRecordTest, ARecordThisProgramDidNotWriteChangesNothing) {
    const std::string absolute = Utf8FromPath(farVictim);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"absent=fm_pl_7.wav", "absent=../../../victim.txt"},
        {"absent=fm_pl_7.wav", "kept=../../../victim.txt"},
        {"absent=fm_pl_7.wav", "absent=" + absolute},
        {"absent=fm_pl_7.wav", "kept=" + absolute},
        {"absent=fm_pl_7.wav", "absent=..\\..\\..\\victim.txt"},
        {"absent=fm_pl_7.wav", "absent=fm_pl_7.wav/../../../../victim.txt"},
        {"absent=fm_pl_7.wav", "absent=fm_pl_7.wav\\..\\..\\..\\..\\victim.txt"},
        {"absent=fm_pl_7.wav", "absent=C:victim.txt"},
        {"absent=fm_pl_7.wav", "absent=fm_pl_7.wav:stream"},
        {"absent=fm_pl_7.wav", "absent=fm_pl_7.wav."},
        {"absent=fm_pl_7.wav", "absent=fm_pl_7.wav "},
        {"absent=fm_pl_7.wav", "absent=fm_pl_.wav"},
        {"absent=fm_pl_7.wav", "absent=fm_pl_\xd9\xa7.wav"},
        {"absent=fm_pl_7.wav", "absent="},
        {"state=done", "state=finished"},
        {"state=done", "state=done\r"},
        {"kind=install", "kind=../install"},
        {"what=install of player 7", "what=\x1b]0;install of player 7\x07"},
        {"time=2026-12-15T21:55:03Z", "time=yesterday"},
        {"list=none", "list=size:-1"},
        {"list=none", "list=size:12x"},
        {"list=none", "list=size:99999999999999999999999"},
        {"list=none", "list=../../../victim.txt"},
        {"after=" + HashText(ListHash(game.ListBytes())), "after=-1"},
        {"after=" + HashText(ListHash(game.ListBytes())), "owner=someone"},
        {"state=done", "state=done\nstate=done"},
        {"state=done", "no value here"},
    };
    const auto before = test::GameState(game);
    for (const auto& [line, crafted] : cases) {
        std::vector<std::string> lines = Lines();
        std::replace(lines.begin(), lines.end(), line, crafted);
        ASSERT_NE(lines, Lines()) << crafted;
        WriteRecord(lines);
        game.root.Write("game/stadivox/victim.txt", "written");  // what kept=../../../ would put
        const auto undone = UndoLatestChange(game.Game());
        ASSERT_FALSE(undone.has_value()) << crafted;
        EXPECT_NE(undone.error().find("a record Stadivox did not write"), std::string::npos)
            << crafted << ": " << undone.error();
        EXPECT_NE(undone.error().find("nothing was changed"), std::string::npos) << crafted;
        EXPECT_EQ(undone.error().find('\x1b'), std::string::npos) << crafted;
        EXPECT_EQ(test::ReadBytes(victim), "precious") << crafted;
        EXPECT_EQ(test::ReadBytes(farVictim), "precious too") << crafted;
        EXPECT_EQ(test::GameState(game), before) << crafted;
        fs::remove_all(Record());
    }
}

#ifndef _WIN32
// What an undo reads from the record's folder must be in it: a link there would put bytes from
// anywhere into the game.
TEST_F(CraftedRecordTest, LinksInARecordAreNotFollowed) {
    const auto before = test::GameState(game);
    const auto refused = [&](const std::string& what) {
        const auto undone = UndoLatestChange(game.Game());
        ASSERT_FALSE(undone.has_value()) << what;
        EXPECT_NE(undone.error().find("a record Stadivox did not write"), std::string::npos)
            << what << ": " << undone.error();
        EXPECT_EQ(test::GameState(game), before) << what;
        EXPECT_EQ(test::ReadBytes(farVictim), "precious too") << what;
        fs::remove_all(game.root / "game/stadivox/history");
    };

    std::vector<std::string> lines = Lines();
    std::replace(lines.begin(), lines.end(), std::string("absent=fm_pl_7.wav"),
                 std::string("kept=fm_pl_7.wav"));
    WriteRecord(lines);
    fs::create_symlink(farVictim, Record() / "files/fm_pl_7.wav");
    refused("a kept chant that links elsewhere");

    lines = Lines();
    std::replace(lines.begin(), lines.end(), std::string("list=none"), std::string("list=bytes"));
    WriteRecord(lines);
    fs::create_symlink(farVictim, Record() / "list");
    refused("a kept list that links elsewhere");

    // A record folder that is a link to one elsewhere, which would delete the game's chant.
    fs::create_directories(elsewhere / "record/files");
    WriteRecord(Lines());
    fs::rename(Record() / "change.txt", elsewhere / "record/change.txt");
    fs::remove_all(Record());
    fs::create_directory_symlink(elsewhere / "record", Record());
    refused("a record folder that links elsewhere");

    WriteRecord({});
    fs::remove(Record() / "change.txt");
    fs::create_symlink(elsewhere / "record/change.txt", Record() / "change.txt");
    refused("a record that links elsewhere");
}
#endif

ChantDecoder NoDecoder() {
    return [](const std::string&, const std::string&) -> std::expected<void, std::string> {
        return std::unexpected("not decoded here");
    };
}

// Records a newer Stadivox wrote: a later format, or a kind this program does not know.
class NewerRecordTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder music;

    void Install(const std::string& id) {
        const fs::path source =
            music.Write("chant" + id + ".wav", test::PlayableWav("chant " + id));
        const auto installed = InstallChant(
            InstallRequest{Utf8FromPath(source), game.Game(), id, ChantKind::Player}, NoDecoder());
        ASSERT_TRUE(installed.has_value()) << installed.error().detail;
    }
    fs::path Folder(const std::string& number) const {
        return game.root / ("game/stadivox/history/" + number);
    }
};

TEST_F(NewerRecordTest, RecordsAreWrittenWithTheirFormat) {
    Install("7");
    EXPECT_TRUE(test::ReadBytes(Folder("00000001") / "change.txt").starts_with("format=1\n"));
}

TEST_F(NewerRecordTest, StopsUndoAndIsNeverPrunedNorTakenForDebris) {
    for (const std::string& newer : {std::string("format=2\nstate=done\nkind=install\n"),
                                     std::string("state=done\nkind=normalize\nwhat=normalizing "
                                                 "of player 7\nlist=none\n")}) {
        game.root.Write("game/stadivox/history/00000001/change.txt", newer);
        Install("7");
        game.root.Write("game/stadivox/history/00000003/change.txt", newer);
        const auto state = std::pair(game.ListBytes(), test::ListFolder(game.Sounds()));

        const auto undone = UndoLatestChange(game.Game());
        ASSERT_FALSE(undone.has_value()) << newer;
        EXPECT_NE(undone.error().find("made by a newer Stadivox"), std::string::npos)
            << undone.error();
        EXPECT_EQ(std::pair(game.ListBytes(), test::ListFolder(game.Sounds())), state);
        const auto changes = ListChanges(game.Game());
        ASSERT_EQ(changes->size(), 3u);
        EXPECT_FALSE(changes->front().readable);
        EXPECT_EQ(changes->front().number, 3u);
        EXPECT_TRUE((*changes)[1].readable);

        // A full history drops the oldest of its own changes only.
        for (std::size_t i = 0; i < kHistoryMaxChanges; ++i) {
            Install("8");
        }
        EXPECT_EQ(test::ReadBytes(Folder("00000001") / "change.txt"), newer);
        EXPECT_EQ(test::ReadBytes(Folder("00000003") / "change.txt"), newer);
        EXPECT_FALSE(fs::exists(Folder("00000002")));
        fs::remove_all(game.root / "game/stadivox");
    }
}

#ifndef _WIN32
// One rule for the game's sounds folder, its history folder and its list: a link is followed,
// and the change is made, kept and undone where it points. Only inside a record is a link
// refused.
using LinkedFoldersTest = NewerRecordTest;

TEST_F(LinkedFoldersTest, SoundsAndHistoryFoldersAreUsedWhereTheyPoint) {
    test::TempFolder elsewhere;
    fs::create_directories(elsewhere / "sounds");
    fs::create_directories(elsewhere / "history");
    fs::remove_all(game.Sounds());
    fs::create_directory_symlink(elsewhere / "sounds", game.Sounds());
    fs::create_directories(game.root / "game/stadivox");
    fs::create_directory_symlink(elsewhere / "history", game.root / "game/stadivox/history");
    const std::string list = game.ListBytes();
    Install("7");
    Install("7");
    EXPECT_EQ(test::ListFolder(elsewhere / "sounds"), "fm_pl_7.wav");
    EXPECT_EQ(test::ListFolder(elsewhere / "history"), "00000001 00000002");
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    ASSERT_TRUE(UndoLatestChange(game.Game()));
    EXPECT_EQ(test::ListFolder(elsewhere / "sounds"), "");
    EXPECT_EQ(test::ListFolder(elsewhere / "history"), "");
    EXPECT_EQ(game.ListBytes(), list);
    EXPECT_TRUE(fs::is_symlink(game.Sounds()));
}
#endif

}  // namespace
}  // namespace stadivox
