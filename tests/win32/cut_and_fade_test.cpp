// Cutting and fading a chant in the Windows program: the file list's menu opens the window, the
// waveform and the fields choose the part, Listen plays it, and Install goes on through the ID
// dialog into the game; driven with the messages a user's input makes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"
#include "program_fixture.h"
#include "shaped_chant.h"
#include "win32/chant_shaping_window.h"
#include "win32/wide_text.h"

namespace stadivox {
namespace {

using namespace win32;
using test::Text;

// 20 seconds of a stereo sweep at 44100 Hz.
constexpr char kRecording[] = "long44k.wav";

// Writes a time as the window's fields do, with three decimals: 2.5 becomes "2.500". The same text
// is typed into the fields and compared with them.
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// "#32768" is the window class Windows uses for popup menus. Returns null while no menu is
// visible, so it can serve as a script's condition.
HWND ShownMenu() {
    const HWND menu = ::FindWindowW(L"#32768", nullptr);
    return menu != nullptr && ::IsWindowVisible(menu) ? menu : nullptr;
}

// The menu's window is asked for its menu handle, and the items are read by position. Without a
// handle the count is -1, so the loop does not run and the result is empty.
std::vector<std::string> MenuItems(HWND shown) {
    std::vector<std::string> items;
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[512] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
        items.push_back(Utf8(text));
    }
    return items;
}

// The right click lands on the file itself, while the two keyboard ways act on the file selected
// in the list.
enum class MenuWay { RightClick, MenuKey, ShiftF10 };

// Each test fills a script with steps that wait for a menu or window and act on it, then `Walk`
// sets it going. The steps store what they see in local variables, and the test checks these after
// everything has closed.
class CutAndFade : public test::ProgramFixture {
protected:
    CutAndFade() {
        game.Write("FM 2009\\data\\match events\\match_sounds.cfg", test::kRealisticList);
        // Created empty, because `fs::is_empty` throws for a folder that does not exist.
        fs::create_directories(Sounds());
        music.Write("recording.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile(kRecording))));
        WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n");
        Start();
        // Only after `Start()`, since the file list belongs to the running main window.
        Main().folderList().MoveTo(music.path());
    }

    fs::path Sounds() const { return game / "FM 2009\\data\\sounds"; }
    std::string List() const {
        return test::ReadBytes(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    }

    // Null while no shaping window is open, so the helpers below that use it may be called only
    // from steps that have waited for the window.
    ChantShapingWindow* Shaping() const { return Main().shapingWindow(); }
    // Null is ruled out first, then shown, then ready. Being shown is not enough: a window whose
    // file cannot be decoded is shown too, and its test waits for the reason instead.
    bool ShapingReady() const {
        return Shaping() != nullptr && Shaping()->IsShown() && Shaping()->IsReady();
    }
    HWND Field(int id) const { return Shaping()->Control(id); }
    // Types a time over what a field holds, as a person does.
    void TypeTime(int id, double seconds) const {
        ::SendMessageW(Field(id), EM_SETSEL, 0, -1);
        // The message above selects the whole text, so the typed characters replace it and are not
        // added to it.
        test::Type(Field(id), Wide(Seconds(seconds)));
    }
    void Press(int id) const { test::Click(Shaping()->Control(id)); }
    std::string Reason() const { return Text(Shaping()->Control(kShapeReasonId)); }

    // Asks for the recording's menu the way given; the script's first step chooses from it.
    void AskForMenu(MenuWay way) {
        const int index = test::FindItem(Files(), "recording.wav");
        ASSERT_GE(index, 0);
        ::SetForegroundWindow(Window());
        if (way == MenuWay::RightClick) {
            test::RightClickItemOnce(Files(), index);
            return;
        }
        // The keys act on the selected file, so it is selected and the list focused first. The
        // right click above needs neither.
        test::ClickItem(Files(), index);
        ::SetFocus(Files());
        if (way == MenuWay::ShiftF10) {
            BYTE keyboard[256] = {};
            ::GetKeyboardState(keyboard);
            // A posted F10 says nothing about Shift. The program looks that up in the thread's key
            // table, where the high bit, 0x80, means held down.
            keyboard[VK_SHIFT] = 0x80;
            ::SetKeyboardState(keyboard);
        }
        // Posted and not sent, so this returns before the menu opens and `Walk` can go on to run
        // the script.
        test::PostKey(Files(), way == MenuWay::MenuKey ? VK_APPS : VK_F10);
    }

    // A script that starts by choosing "Cut and fade..." from the menu, recording its items.
    void ChooseFromMenu(test::Script& script) {
        script.When([] { return ShownMenu() != nullptr; },
                    [this] {
                        // Read before the choice, which closes the menu.
                        menuItems = MenuItems(ShownMenu());
                        BYTE keyboard[256] = {};
                        ::GetKeyboardState(keyboard);
                        // Releases the Shift that the ShiftF10 way set, so that it does not alter
                        // the keys that follow. For the other two ways this changes nothing.
                        keyboard[VK_SHIFT] = 0;
                        ::SetKeyboardState(keyboard);
                        // The down arrow moves to the first item and Enter chooses it.
                        test::PressKeys(L"\u2193\r");
                    });
    }

    // The script must have all its steps before this call. The run handles the program's messages
    // until the steps are through or its limit is reached, which fails the test; what is left in
    // the queue is handled afterwards.
    void Walk(test::Script& script, MenuWay way = MenuWay::RightClick) {
        AskForMenu(way);
        EXPECT_TRUE(script.Run(30, Window()));
        test::ProcessMessages();
    }

    test::TempFolder game;
    test::TempFolder music;
    std::vector<std::string> menuItems;
};

class CutAndFadeMenu : public CutAndFade, public testing::WithParamInterface<MenuWay> {};

TEST_P(CutAndFadeMenu, OpensTheWindowAndCancelLeavesNothing) {
    // Counted before and compared after, so shaped files left by something else do not disturb the
    // test.
    const int shapedBefore = test::ShapedFilesLeft();
    std::string title;
    std::string end;
    bool played = false;
    test::Script script;
    ChooseFromMenu(script);
    script.When([this] { return ShapingReady(); },
                [&] {
                    title = Text(Shaping()->hwnd());
                    end = Text(Field(kShapeEndId));
                    // Cancel comes while the sound still plays, which lets the test see that
                    // closing the window stops it.
                    Press(kListenButtonId);
                    played = running->player().IsPlaying();
                    Press(kShapeCancelId);
                });
    Walk(script, GetParam());
    EXPECT_EQ(menuItems, std::vector<std::string>{"Cut and fade..."});
    // Only for the right click, since the keyboard ways select the file themselves before they ask
    // for the menu.
    if (GetParam() == MenuWay::RightClick) {
        EXPECT_EQ(::SendMessageW(Files(), LB_GETCURSEL, 0, 0), LB_ERR)
            << "the right button selects nothing";
    }
    EXPECT_EQ(title, "Cut and fade - recording.wav") << "the caption names the file";
    EXPECT_EQ(end, "20.000") << "the whole sound is chosen at first";
    EXPECT_TRUE(played);
    EXPECT_EQ(Main().shapingWindow(), nullptr);
    EXPECT_FALSE(running->player().IsPlaying()) << "closing stops the window's preview";
    EXPECT_TRUE(fs::is_empty(Sounds()));
    EXPECT_EQ(List(), test::kRealisticList);
    EXPECT_EQ(test::ShapedFilesLeft(), shapedBefore);
    EXPECT_TRUE(::IsWindowEnabled(Window()));
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CutAndFadeMenu,
                         testing::Values(MenuWay::RightClick, MenuWay::MenuKey, MenuWay::ShiftF10),
                         [](const testing::TestParamInfo<MenuWay>& way) {
                             // Readable test names. GoogleTest takes only letters, digits and
                             // underscores here.
                             return way.param == MenuWay::RightClick ? "RightClick"
                                    : way.param == MenuWay::MenuKey  ? "MenuKey"
                                                                     : "ShiftF10";
                         });

TEST_F(CutAndFade, MenuAndWindowSpeakRussian) {
    // Switched before the menu is asked for, so that both the menu and the window are made in
    // Russian.
    test::Click(Control(kRussianSwitchId));
    std::string title;
    std::string listen;
    test::Script script;
    ChooseFromMenu(script);
    script.When([this] { return ShapingReady(); },
                [&] {
                    title = Text(Shaping()->hwnd());
                    listen = Text(Shaping()->Control(kListenButtonId));
                    ::SendMessageW(Shaping()->hwnd(), WM_CLOSE, 0, 0);
                });
    Walk(script);
    EXPECT_EQ(menuItems, std::vector<std::string>{"Обрезка и затухание..."});
    EXPECT_EQ(title, "Обрезка и затухание - recording.wav");
    EXPECT_EQ(listen, "Прослушать");
}

TEST_F(CutAndFade, DraggingOnTheWaveformFillsTheFieldsAndTypingMovesThePart) {
    std::string fieldStart;
    std::string fieldEnd;
    double draggedStart = 0;
    double draggedEnd = 0;
    double shownStart = 0;
    double typedStart = 0;
    double typedEnd = 0;
    test::Script script;
    ChooseFromMenu(script);
    script.When([this] { return ShapingReady(); },
                [&] {
                    const HWND waveform = Shaping()->waveform().hwnd();
                    RECT client{};
                    ::GetClientRect(waveform, &client);
                    // Half the height keeps the mouse on the waveform whatever its size; only the
                    // horizontal position chooses the time.
                    const int middle = client.bottom / 2;
                    // Dragged from right to left: the part runs from the left end to the right.
                    ::SendMessageW(waveform, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, middle));
                    ::SendMessageW(waveform, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, middle));
                    ::SendMessageW(waveform, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, middle));
                    ::SendMessageW(waveform, WM_LBUTTONUP, 0, MAKELPARAM(100, middle));
                    // The waveform turns the pixels into seconds itself, so the expected times
                    // hold for any window width.
                    draggedStart = Shaping()->waveform().SecondsAt(100);
                    draggedEnd = Shaping()->waveform().SecondsAt(300);
                    fieldStart = Text(Field(kShapeStartId));
                    fieldEnd = Text(Field(kShapeEndId));
                    // Taken before the typing below moves the part.
                    shownStart = Shaping()->waveform().start();
                    TypeTime(kShapeStartId, 1.234);
                    TypeTime(kShapeEndId, 7.5);
                    typedStart = Shaping()->waveform().start();
                    typedEnd = Shaping()->waveform().end();
                    Press(kShapeCancelId);
                });
    Walk(script);
    // Without this, a scale that gave the same time for every pixel would pass the comparisons
    // that follow.
    EXPECT_GT(draggedEnd - draggedStart, 1.0);
    EXPECT_EQ(fieldStart, Seconds(draggedStart));
    EXPECT_EQ(fieldEnd, Seconds(draggedEnd));
    // The fields hold whole milliseconds, so the start may be half of one away from the dragged
    // time.
    EXPECT_NEAR(shownStart, draggedStart, 0.0005);
    // Compared exactly: reading "1.234" gives the same double as the literal.
    EXPECT_EQ(typedStart, 1.234);
    EXPECT_EQ(typedEnd, 7.5);
}

TEST_F(CutAndFade, InstallTakesTheCutToTheSampleWithFadesFromAndToSilence) {
    const int shapedBefore = test::ShapedFilesLeft();
    int shapedDuringInstall = 0;
    test::Script script;
    ChooseFromMenu(script);
    script
        .When([this] { return ShapingReady(); },
              [&] {
                  // The part runs from 2.5 to 6.25 s, so 3.75 s go in, the first 0.5 s fading in
                  // and the last 1.0 s fading out.
                  TypeTime(kShapeStartId, 2.5);
                  TypeTime(kShapeEndId, 6.25);
                  TypeTime(kShapeFadeInId, 0.5);
                  TypeTime(kShapeFadeOutId, 1.0);
                  Press(kShapeInstallId);
              })
        .When([this] { return Dialog().IsShown(); },
              [&] {
                  // Counted while the ID dialog is open, when the file must exist because the
                  // install has yet to read it.
                  shapedDuringInstall = test::ShapedFilesLeft();
                  test::Type(DialogControl(kIdEditId), L"321\r");
              });
    Walk(script);
    EXPECT_EQ(shapedDuringInstall, shapedBefore + 1) << "the shaped file lives through the install";
    EXPECT_EQ(test::ShapedFilesLeft(), shapedBefore) << "and goes after it";
    // The old list is kept to the byte and the new line is added after it.
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_321\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(messages.shown.empty());

    // Compared with the recording itself, so the test does not depend on what the window
    // displayed.
    test::ExpectCutOf(Sounds() / "fm_pl_321.wav", PathFromUtf8(test::CorpusFile(kRecording)),
                      test::AskedCut{2.5, 6.25, 0.5, 1.0});
}

TEST_F(CutAndFade, ASecondListenStopsAndAChangedCutPlaysAgain) {
    bool first = false;
    // Starts as the opposite of what is expected, like the other two, so a step that never ran
    // fails the checks.
    bool afterSecond = true;
    bool afterChange = false;
    test::Script script;
    ChooseFromMenu(script);
    script.When([this] { return ShapingReady(); },
                [&] {
                    TypeTime(kShapeStartId, 1.0);
                    TypeTime(kShapeEndId, 3.5);
                    Press(kListenButtonId);
                    first = running->player().IsPlaying();
                    Press(kListenButtonId);
                    afterSecond = running->player().IsPlaying();
                    Press(kListenButtonId);
                    // The third press set the sound playing, and on an unchanged cut a fourth
                    // would stop it. With the end moved from 3.5 to 3.0 s, the fourth press has to
                    // play the new part.
                    TypeTime(kShapeEndId, 3.0);
                    Press(kListenButtonId);
                    afterChange = running->player().IsPlaying();
                    ::SendMessageW(Shaping()->hwnd(), WM_CLOSE, 0, 0);
                });
    Walk(script);
    EXPECT_TRUE(first);
    EXPECT_FALSE(afterSecond);
    EXPECT_TRUE(afterChange);
    EXPECT_FALSE(running->player().IsPlaying()) << "closing the window stopped it";
}

TEST_F(CutAndFade, FileThatCannotBeDecodedSaysWhyAndOffersNothing) {
    music.Write("broken.mp3", "no sound in here");
    // Moves to the same folder again, so that the list takes in the file just written.
    Main().folderList().MoveTo(music.path());
    std::string reason;
    // Both flags start as true, so the false expected below can come only from the window.
    bool listenEnabled = true;
    bool installEnabled = true;
    test::Script script;
    // The steps are written out here because `Walk` asks for the menu of recording.wav. The window
    // never becomes ready for this file, so the second step waits for a reason to appear.
    script.When([] { return ShownMenu() != nullptr; }, [] { test::PressKeys(L"\u2193\r"); })
        .When([this] { return Shaping() != nullptr && Shaping()->IsShown() && !Reason().empty(); },
              [&] {
                  reason = Reason();
                  listenEnabled = ::IsWindowEnabled(Shaping()->Control(kListenButtonId));
                  installEnabled = ::IsWindowEnabled(Shaping()->Control(kShapeInstallId));
                  Press(kShapeCancelId);
              });
    ::SetForegroundWindow(Window());
    test::RightClickItemOnce(Files(), test::FindItem(Files(), "broken.mp3"));
    EXPECT_TRUE(script.Run(30, Window()));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(listenEnabled);
    EXPECT_FALSE(installEnabled);
    EXPECT_TRUE(fs::is_empty(Sounds()));
}

// One cut the program must refuse: the times in seconds, the exact reason shown for them, and a
// name for the test.
struct Refusal {
    const char* name;
    double start;
    double end;
    double fadeIn;
    const char* reason;
};

// GoogleTest finds this by its name and prints the case's name in failures in place of its raw
// bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class CutAndFadeRefusal : public CutAndFade, public testing::WithParamInterface<Refusal> {};

TEST_P(CutAndFadeRefusal, IsShownAndNothingIsInstalled) {
    const Refusal refusal = GetParam();
    std::string afterListen;
    std::string afterInstall;
    bool stillOpen = false;
    test::Script script;
    ChooseFromMenu(script);
    script.When([this] { return ShapingReady(); },
                [&] {
                    TypeTime(kShapeEndId, refusal.end);
                    TypeTime(kShapeStartId, refusal.start);
                    TypeTime(kShapeFadeInId, refusal.fadeIn);
                    // Listen and Install have to refuse alike, so each is pressed and the reason
                    // read after each.
                    Press(kListenButtonId);
                    afterListen = Reason();
                    Press(kShapeInstallId);
                    afterInstall = Reason();
                    // A refused Install must leave the window open, so that the times can be
                    // corrected.
                    stillOpen = Shaping()->IsShown();
                    Press(kShapeCancelId);
                });
    Walk(script);
    EXPECT_EQ(afterListen, refusal.reason);
    EXPECT_EQ(afterInstall, refusal.reason);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(running->player().IsPlaying());
    EXPECT_TRUE(fs::is_empty(Sounds()));
    EXPECT_EQ(List(), test::kRealisticList);
}

// The recording lasts 20 s, so a part from 25 to 30 s lies outside it. The second part ends at 4
// s, before its start at 5 s. The third runs from 2 to 3 s, so its fade of 1.5 s is longer than
// the 1.0 s it has.
INSTANTIATE_TEST_SUITE_P(Cases, CutAndFadeRefusal,
                         testing::Values(Refusal{"StartPastTheEnd", 25, 30, 0,
                                                 "The sound lasts 20.0 s: it cannot be cut there"},
                                         Refusal{"EndBeforeStart", 5, 4, 0,
                                                 "The end must come after the start"},
                                         Refusal{"FadeLongerThanThePart", 2, 3, 1.5,
                                                 "A fade cannot be longer than the chant (1.0 s)"}),
                         test::CaseName());

// A field that holds no time is refused as the shaping refuses a negative one.
TEST_F(CutAndFade, TextThatIsNoTimeIsRefused) {
    std::string reason;
    test::Script script;
    ChooseFromMenu(script);
    script.When([this] { return ShapingReady(); },
                [&] {
                    ::SendMessageW(Field(kShapeStartId), EM_SETSEL, 0, -1);
                    // The end field keeps the 20.000 it opened with, so the start is the only
                    // thing to refuse.
                    test::Type(Field(kShapeStartId), L"soon");
                    Press(kShapeInstallId);
                    reason = Reason();
                    Press(kShapeCancelId);
                });
    Walk(script);
    EXPECT_EQ(reason, "Times must be zero or more seconds");
    EXPECT_TRUE(fs::is_empty(Sounds()));
}

}  // namespace
}  // namespace stadivox
