// The words the windows show about chants and changes, in each shipped language.
#include "app/chant_texts.h"

#include <gtest/gtest.h>

namespace stadivox {
namespace {

LanguageTexts Shipped(bool russian) {
    return LoadLanguageTexts(LanguageFilePath(PathFromUtf8(STADIVOX_LANGUAGE_FOLDER), russian));
}

ChangeRecord Change(ChangeKind kind, std::vector<std::string> files, std::string what = {}) {
    ChangeRecord change;
    change.kind = kind;
    change.files = std::move(files);
    change.what = std::move(what);
    return change;
}

// The Undo button names the change in the window's language, never in the words the history
// was written with; a record whose chant cannot be told keeps them.
TEST(ChangeWords, NameTheChangeInTheWindowsLanguage) {
    const struct {
        ChangeRecord change;
        const char* english;
        const char* russian;
    } cases[] = {
        {Change(ChangeKind::Install, {"fm_pl_7.wav"}), "install of player 7", "установку: игрок 7"},
        {Change(ChangeKind::Replace, {"FM_TM_0045.WAV"}), "replacement of team 0045",
         "замену: команда 0045"},
        {Change(ChangeKind::Remove, {"fm_tm_77.wav"}), "removal of team 77",
         "удаление: команда 77"},
        {Change(ChangeKind::Repair, {}, "repair (1 line(s) added, 0 removed)"), "repair",
         "исправление"},
        {Change(ChangeKind::Batch, {"fm_pl_1.wav", "fm_pl_2.wav", "fm_tm_3.wav"}),
         "batch of 3 chants", "установку 3 кричалок"},
        {Change(ChangeKind::Level, {"fm_pl_9.wav"}), "levelling of player 9",
         "выравнивание: игрок 9"},
        {Change(ChangeKind::Level, {"fm_pl_9.wav", "fm_tm_4.wav"}), "levelling of 2 chants",
         "выравнивание 2 кричалок"},
        {Change(ChangeKind::Remove, {"fm_pl_7.wav", "FM_PL_7.WAV"}), "removal of player 7",
         "удаление: игрок 7"},
        {Change(ChangeKind::Remove, {"fm_pl_7.wav", "fm_tm_7.wav", "FM_PL_7.WAV"}),
         "removal of 2 chants", "удаление кричалок (2)"},
        {Change(ChangeKind::Install, {"chant.wav"}, "install of player 5"), "install of player 5",
         "install of player 5"},
    };
    const LanguageTexts english = Shipped(false);
    const LanguageTexts russian = Shipped(true);
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeWords(c.change, english), c.english);
        EXPECT_EQ(ChangeWords(c.change, russian), c.russian);
    }
}

// The kind stands in small letters in the middle of a sentence.
TEST(RemoveQuestion, NamesTheKindInSmallLetters) {
    EXPECT_EQ(RemoveQuestion(ChantRef{ChantKind::Team, "77"}, Shipped(false)),
              "Remove the team chant 77: its file and its line in the game's list?");
    EXPECT_EQ(RemoveQuestion(ChantRef{ChantKind::Player, "5"}, Shipped(true)),
              "Удалить кричалку (игрок) 5: её файл и её строку в списке игры?");
}

// Several chants in one question, each named; past ten, the rest counted.
TEST(RemoveQuestion, NamesSeveralChantsAndCountsTheRestOfMany) {
    const std::vector<ChantRef> two = {{ChantKind::Player, "9"}, {ChantKind::Team, "45"}};
    EXPECT_EQ(RemoveQuestion(two, Shipped(false)),
              "Remove 2 chants, their files and their lines in the game's list, as one change: "
              "player 9, team 45?");
    EXPECT_EQ(RemoveQuestion(two, Shipped(true)),
              "Удалить кричалки (2), их файлы и их строки в списке игры, одним изменением: "
              "игрок 9, команда 45?");
    std::vector<ChantRef> many;
    for (int id = 1; id <= 13; ++id) {
        many.push_back({ChantKind::Player, std::to_string(id)});
    }
    EXPECT_EQ(RemoveQuestion(many, Shipped(false)),
              "Remove 13 chants, their files and their lines in the game's list, as one change: "
              "player 1, player 2, player 3, player 4, player 5, player 6, player 7, player 8, "
              "player 9, player 10, and 3 more?");
    EXPECT_EQ(RemoveQuestion(std::vector<ChantRef>{{ChantKind::Team, "77"}}, Shipped(false)),
              RemoveQuestion(ChantRef{ChantKind::Team, "77"}, Shipped(false)))
        << "one chant is asked about as always";
}

// Seconds under a minute in the language's unit, minutes and seconds from a minute on.
TEST(LengthText, SecondsUnderAMinuteThenMinutes) {
    const struct {
        double seconds;
        const char* english;
        const char* russian;
    } cases[] = {
        {4, "4.0 s", "4.0 с"},  {59.9, "59.9 s", "59.9 с"}, {59.96, "1:00", "1:00"},
        {75.4, "1:15", "1:15"}, {1200, "20:00", "20:00"},   {3725, "62:05", "62:05"},
    };
    for (const auto& c : cases) {
        CatalogueChant chant;
        WavFacts wav;
        wav.formatTag = 1;
        wav.channels = 1;
        wav.sampleRate = 1000;
        wav.bitsPerSample = 16;
        wav.dataBytes = static_cast<std::uint64_t>(c.seconds * 1000 * 2 + 0.5);
        chant.files.push_back(ChantFile{"fm_pl_1.wav", wav.dataBytes + 44, wav});
        EXPECT_EQ(LengthText(chant, Shipped(false)), c.english) << c.seconds;
        EXPECT_EQ(LengthText(chant, Shipped(true)), c.russian) << c.seconds;
    }
    EXPECT_EQ(LengthText(CatalogueChant{}, Shipped(false)), "") << "no file, no length";
}

}  // namespace
}  // namespace stadivox
