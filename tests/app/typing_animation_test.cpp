#include "app/typing_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"

namespace stadivox {
namespace {

// Every text shown and the wait after it, from the start until the caption is complete.
struct Shown {
    std::string text;
    int nextStepMs;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << '"' << shown.text << "\" " << shown.nextStepMs;
}

std::vector<Shown> RunToTheEnd(TypingAnimation& animation) {
    std::vector<Shown> shown;
    TypingAnimation::Frame frame = animation.Start();
    shown.push_back({frame.text, frame.nextStepMs});
    while (frame.nextStepMs > 0 && shown.size() < 100) {
        frame = animation.Step();
        shown.push_back({frame.text, frame.nextStepMs});
    }
    return shown;
}

struct TypingCase {
    std::string name;
    std::string caption;
    std::vector<int> draws;  // what the source of chance gives, in turn; 1 afterwards
    std::vector<Shown> shown;
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

class TypingAnimationTest : public testing::TestWithParam<TypingCase> {};

TEST_P(TypingAnimationTest, ShowsEveryStepAndEndsWithTheWholeCaption) {
    const TypingCase& c = GetParam();
    std::size_t draw = 0;
    std::vector<int> bounds;
    TypingAnimation animation(c.caption, [&](int bound) {
        bounds.push_back(bound);
        return draw < c.draws.size() ? c.draws[draw++] : 1;
    });
    EXPECT_EQ(RunToTheEnd(animation), c.shown);
    EXPECT_TRUE(animation.IsComplete());
    for (const int bound : bounds) {
        EXPECT_EQ(bound, TypingAnimation::kMistakeOdds);
    }
    EXPECT_EQ(animation.Step().text, c.caption) << "the caption stays";
}

INSTANTIATE_TEST_SUITE_P(
    Captions, TypingAnimationTest,
    testing::Values(
        TypingCase{"NoMistakes", "abc", {}, {{"", 200}, {"a", 200}, {"ab", 200}, {"abc", 0}}},
        // The second character is typed as its neighbour for two intervals.
        TypingCase{"OneMistakeStandsTwoIntervals",
                   "abc",
                   {1, 0},
                   {{"", 200}, {"a", 200}, {"ac", 400}, {"ab", 200}, {"abc", 0}}},
        TypingCase{"MistakeOnTheLastCharacter",
                   "ab",
                   {1, 0},
                   {{"", 200}, {"a", 200}, {"ac", 400}, {"ab", 0}}},
        // Blanks are never typed wrong, so chance is not asked for them.
        TypingCase{"BlanksAreTypedRight",
                   "a b",
                   {1, 0},
                   {{"", 200}, {"a", 200}, {"a ", 200}, {"a c", 400}, {"a b", 0}}},
        TypingCase{"CyrillicLetters", "Ян", {0}, {{"", 200}, {"Ю", 400}, {"Я", 200}, {"Ян", 0}}},
        TypingCase{"EmptyCaption", "", {}, {{"", 0}}}),
    test::CaseName());

}  // namespace
}  // namespace stadivox
