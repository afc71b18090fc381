// How the mouse chooses a part on the cut and fade window's waveform, the same in both shells:
// a drag from where it began to where it is, a click that moves the start and keeps the end
// while it comes after, every time within the sound.
#include "app/waveform_selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "case_name.h"

namespace stadivox {
namespace {

using Part = std::pair<double, double>;

struct ChoiceCase {
    const char* name;
    double keptEnd;  // the end the fields hold before the choice
    int press;
    std::vector<int> drags;
    int release;
    std::optional<Part> chosen;  // the last part told; none when nothing was told
};

class WaveformChoice : public testing::TestWithParam<ChoiceCase> {};

// Ten seconds over a view of 100 pixels: a tenth of a second a column.
TEST_P(WaveformChoice, TellsThePartChosen) {
    const ChoiceCase& row = GetParam();
    std::vector<Part> told;
    WaveformSelection selection([&](double start, double end) { told.emplace_back(start, end); });
    selection.SetSound(std::make_shared<const audio::SoundOutline>(audio::SoundOutline::Of(
                           audio::PcmSound{1000, 1, std::vector<std::int16_t>(10000, 1000)})),
                       100);
    ASSERT_EQ(selection.columns().size(), 100u);
    selection.SetShape(0, row.keptEnd, 0, 0);
    EXPECT_TRUE(selection.Press(row.press));
    for (const int x : row.drags) {
        selection.Drag(x);
    }
    selection.Release(row.release);
    EXPECT_FALSE(selection.Choosing());
    if (!row.chosen) {
        EXPECT_TRUE(told.empty());
        return;
    }
    ASSERT_FALSE(told.empty());
    EXPECT_DOUBLE_EQ(told.back().first, row.chosen->first);
    EXPECT_DOUBLE_EQ(told.back().second, row.chosen->second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveformChoice,
    testing::Values(ChoiceCase{"DragForward", 10.0, 10, {20, 30}, 30, Part{1.0, 3.0}},
                    ChoiceCase{"DragBackward", 10.0, 50, {40}, 20, Part{2.0, 5.0}},
                    ChoiceCase{"ClickKeepsTheEndAfterIt", 8.0, 30, {}, 30, Part{3.0, 8.0}},
                    ChoiceCase{"ClickPastTheEndTakesTheRest", 2.0, 50, {}, 50, Part{5.0, 10.0}},
                    ChoiceCase{
                        "DragBeyondTheViewStopsAtItsEdges", 10.0, -20, {}, 150, Part{0.0, 10.0}}),
    test::CaseName{});

// Before the sound has been read nothing is drawn, and the mouse chooses nothing.
TEST(WaveformChoiceWithoutSound, ChoosesNothing) {
    bool told = false;
    WaveformSelection selection([&](double, double) { told = true; });
    selection.SetWidth(100);
    EXPECT_TRUE(selection.columns().empty());
    EXPECT_FALSE(selection.Press(10));
    selection.Drag(30);
    selection.Release(30);
    EXPECT_FALSE(told);
}

}  // namespace
}  // namespace stadivox
