// What the Installed chants window's filter shows and when its Level controls take input: the
// same rules for every shell.
#include <gtest/gtest.h>

#include "app/chants_table.h"
#include "app/installed_chants.h"
#include "app/text_search.h"

namespace stadivox {
namespace {

ChantRow Row(std::string kind, std::string id, std::string file) {
    ChantRow row;
    row.texts = {std::move(kind), std::move(id), std::move(file), "0:03", "OK", "-16.0 LUFS"};
    return row;
}

TEST(ChantsFilter, MatchesAnyTextCaseAsideWithoutTheSpaceAroundIt) {
    const ChantRow player = Row("Игрок", "123", "FM_pl_123.wav");
    const ChantRow team = Row("Team", "45", "Ärger ÉQUIPE.wav");
    struct Case {
        const char* typed;
        bool player;
        bool team;
    };
    for (const Case& c :
         {Case{"", true, true}, Case{"   ", true, true}, Case{"12", true, false},
          Case{" 123 ", true, false}, Case{"\t45\r\n", false, true}, Case{"fm_PL", true, false},
          Case{"игрок", true, false}, Case{"ИГРОК", true, false},
          Case{"\u00A0team\u00A0", false, true}, Case{"ärger équipe", false, true},
          Case{"lufs", true, true}, Case{"1 2", false, false}, Case{"xyz", false, false}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(RowMatchesFilter(player, c.typed), c.player);
        EXPECT_EQ(RowMatchesFilter(team, c.typed), c.team);
    }
}

TEST(ChantsFilter, FoldsOnlyWhatHasACaseAndKeepsOtherBytes) {
    EXPECT_EQ(FoldedCase("ABC xyz ÀÞ × ΑΩ ЁЯ Ѣ Ӂ Ÿ Ł"), "abc xyz àþ × αω ёя ѣ ӂ ÿ ł");
    EXPECT_EQ(FoldedCase("\xFF\xC3 A \xF0\x9F\x8E\xB5 B"), "\xFF\xC3 a \xF0\x9F\x8E\xB5 b");
    EXPECT_EQ(TrimmedFilter("\u3000 a b \u00A0"), "a b");
    EXPECT_EQ(TrimmedFilter("\xC2"), "\xC2") << "half a character is no space";
}

TEST(LevelControls, TakeInputOnlyForATargetTheyCanLevelTo) {
    struct Case {
        LoudnessMode mode;
        bool levelling;
        bool numberReads;
        LevelControls controls;
    };
    for (const Case& c : {Case{LoudnessMode::Off, false, true, {false, false}},
                          Case{LoudnessMode::Lufs, false, true, {true, true}},
                          Case{LoudnessMode::Lufs, false, false, {true, false}},
                          Case{LoudnessMode::Game, false, false, {false, true}},
                          Case{LoudnessMode::Lufs, true, true, {false, false}},
                          Case{LoudnessMode::Game, true, true, {false, false}}}) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 100 + c.levelling * 10 + c.numberReads);
        EXPECT_EQ(LevelControlsFor(LoudnessSetting{c.mode, -16.0}, c.levelling, c.numberReads),
                  c.controls);
    }
}

}  // namespace
}  // namespace stadivox
