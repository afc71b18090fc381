// A cut the cut and fade window cannot make is refused before the source is decoded again, in
// the language the program speaks, with the sound's length or the kept part's where it goes.
#include <gtest/gtest.h>

#include <optional>

#include "app/cut_listening.h"
#include "app/language_texts.h"
#include "case_name.h"

namespace stadivox {
namespace {

struct CutCase {
    const char* name;
    std::optional<double> start;
    std::optional<double> end;
    double fadeIn;
    const char* english;  // empty: the cut is made
    const char* russian;
};

class CutRefusalWordsTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutRefusalWordsTest, SaysWhyInEitherLanguage) {
    const CutCase& row = GetParam();
    audio::ChantShape shape;
    shape.start = row.start;
    shape.end = row.end;
    shape.fadeIn = row.fadeIn;
    const auto refused = audio::RefusedCut(shape, 44100, 20 * 44100);  // a sound of 20 s
    if (*row.english == '\0') {
        EXPECT_FALSE(refused.has_value());
        return;
    }
    ASSERT_TRUE(refused.has_value());
    const fs::path folder = PathFromUtf8(STADIVOX_LANGUAGE_FOLDER);
    EXPECT_EQ(CutRefusalWords(LoadLanguageTexts(LanguageFilePath(folder, false)), *refused),
              row.english);
    EXPECT_EQ(CutRefusalWords(LoadLanguageTexts(LanguageFilePath(folder, true)), *refused),
              row.russian);
    EXPECT_EQ(audio::CutRefusalText(*refused), row.english) << "the command line's words";
}

constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, CutRefusalWordsTest,
    testing::Values(CutCase{"NegativeStart", -1.0, kNone, 0, "Times must be zero or more seconds",
                            "Время не может быть меньше нуля секунд"},
                    CutCase{"StartPastTheEnd", 25.0, 30.0, 0,
                            "The sound lasts 20.0 s: it cannot be cut there",
                            "Звук длится 20.0 с: здесь его не обрезать"},
                    CutCase{"EndBeforeStart", 5.0, 4.0, 0, "The end must come after the start",
                            "Конец должен быть после начала"},
                    CutCase{"FadeLongerThanThePart", 2.0, 3.0, 1.5,
                            "A fade cannot be longer than the chant (1.0 s)",
                            "Затухание не может быть длиннее кричалки (1.0 с)"},
                    CutCase{"AllWithinTheSound", 2.0, 19.5, 1.5, "", ""}),
    test::CaseName());

}  // namespace
}  // namespace stadivox
