// Cutting and fading a chant out of a longer recording: the file list's menu opens the window,
// the waveform and the fields choose the part, Listen plays it on the real output, and Install
// goes on through the ID dialog into the game.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QTimer>

#include <deque>
#include <functional>

#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"
#include "gui/chant_shaping_window.h"
#include "program_fixture.h"
#include "shaped_chant.h"
#include "sound_monitor.h"

namespace stadivox {
namespace {

using namespace qt;

// 20 seconds of a stereo sweep at 44100 Hz.
constexpr char kRecording[] = "long44k.wav";

// The steps of a walk through windows that each run their own modal loop: each step acts once
// the window it needs is up, from inside that window's loop, and says whether it has.
class Walk {
public:
    // Polls instead of listening for windows: each tick tries only the front step. Ticks come only
    // while some event loop runs, so the walk has to exist before the call that opens the first
    // window, and it then goes on inside that window's loop. The lambda keeps this, so the walk
    // must stay where it was made; its QTimer member already rules out copying.
    explicit Walk(std::deque<std::function<bool()>> steps) : steps_(std::move(steps)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A step may run events itself, as QTest::qWait does. The flag turns away any tick
            // that comes meanwhile, so a step is not entered twice. It also means the next step
            // cannot begin until this one has returned.
            if (busy_ || steps_.empty()) {
                return;
            }
            busy_ = true;
            // False leaves the step at the front to be tried again on the next tick, so a step
            // must look for its window before it changes anything.
            if (steps_.front()()) {
                // Removed only after the call has returned, because popping destroys the function
                // object that was just running.
                steps_.pop_front();
            }
            busy_ = false;
        });
        timer_.start();
    }
    // True once the last step has returned. The window that step closed may still be leaving its
    // loop, so Run checks for that separately.
    bool Finished() const { return steps_.empty(); }

private:
    std::deque<std::function<bool()>> steps_;
    // Declared after steps_, so it is destroyed first and cannot tick over steps that are gone.
    QTimer timer_;
    bool busy_ = false;
};

// The cut and fade window once it shows the decoded sound.
ChantShapingWindow* ReadyWindow() {
    auto* window = qobject_cast<ChantShapingWindow*>(QApplication::activeModalWidget());
    if (window == nullptr || !window->isVisible()) {
        return nullptr;
    }
    // An enabled Listen button is taken as the sign that decoding has ended well. For a file that
    // cannot be decoded this never comes true, so that test waits for the reason label instead.
    auto* listen = window->findChild<QPushButton*>(QStringLiteral("listenButton"));
    return listen != nullptr && listen->isEnabled() ? window : nullptr;
}

// Finds a widget by its object name at any depth below the window. A wrong name fails the test and
// prints the name that was looked for.
template <class Widget>
Widget* Child(const QWidget* window, const char* name) {
    auto* child = window->findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Types a time into a field and takes it with Enter, as a person does.
void Type(const QWidget* window, const char* field, double seconds) {
    auto* spin = Child<QDoubleSpinBox>(window, field);
    spin->setFocus();
    // Replaces the old value; without it the digits would be typed into the text already there.
    spin->selectAll();
    // Written in the field's own locale, so the decimal sign is one it accepts: 2.5 is typed as
    // 2.500 or 2,500.
    QTest::keyClicks(spin, spin->locale().toString(seconds, 'f', 3));
    QTest::keyClick(spin, Qt::Key_Return);
}

double Field(const QWidget* window, const char* field) {
    return Child<QDoubleSpinBox>(window, field)->value();
}

void Click(const QWidget* window, const char* button) {
    QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
}

enum class MenuWay { RightClick, MenuKey, ShiftF10 };

// These texts end up in test names, where gtest allows only letters, digits and underscores, and
// each must differ from the others.
const char* NameOf(MenuWay way) {
    switch (way) {
        case MenuWay::RightClick:
            return "RightClick";
        case MenuWay::MenuKey:
            return "MenuKey";
        case MenuWay::ShiftF10:
            return "ShiftF10";
    }
    // Reached only by a value outside the enum. With no default label, compilers that check
    // switches can point out a way added later and forgotten here.
    return "";
}

// gtest finds this through the namespace of MenuWay and uses it to show the parameter in messages.
void PrintTo(MenuWay way, std::ostream* out) {
    *out << NameOf(way);
}

// Each test gets its own temporary game folder, with a list and an empty sounds folder, and its
// own music folder with two recordings. The program is started on them and its folder list moved
// to the music before the test body runs.
class CutAndFade : public test::ProgramFixture {
protected:
    CutAndFade() {
        game.Write("FM 2009/data/match events/match_sounds.cfg", test::kRealisticList);
        // Left empty on purpose: the tests that must install nothing check that it still is, and
        // fs::is_empty fails on a folder that does not exist.
        fs::create_directories(Sounds());
        music.Write("recording.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile(kRecording))));
        music.Write("other.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
        WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n");
        Start();
        Folders()->MoveTo(music.path());
    }

    fs::path Sounds() const { return game / "FM 2009/data/sounds"; }
    // The raw bytes, so comparisons also cover line ends and anything added at the tail.
    std::string List() const {
        return test::ReadBytes(game / "FM 2009/data/match events/match_sounds.cfg");
    }

    // Asks for the file's menu the way given and records the menu's items; the first is chosen.
    void OpenMenu(const QString& file, MenuWay way = MenuWay::RightClick) {
        const auto items = Files()->findItems(file, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        Files()->scrollToItem(items.front());
        // Lets the scrolling and layout settle before the row's rectangle is measured; the point
        // is in viewport coordinates.
        QCoreApplication::processEvents();
        const QPoint at = Files()->visualItemRect(items.front()).center();
        // Must be queued before the menu is asked for. A menu that runs its own loop holds up the
        // request below until it is closed, and this call then runs from inside that loop.
        QTimer::singleShot(0, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                menuItems << action->text();
            }
            menu->actions().front()->trigger();
            menu->close();
        });
        if (way == MenuWay::RightClick) {
            // What the platform sends for a right click: the press, then the menu's event.
            QTest::mousePress(Files()->viewport(), Qt::RightButton, {}, at);
            QTest::mouseRelease(Files()->viewport(), Qt::RightButton, {}, at);
            QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                      Files()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(Files()->viewport(), &request);
        } else {
            // A key press carries no position, so the file has to be picked with the left button
            // first. The right click above goes without this, which lets a test check that it
            // selects nothing.
            QTest::mouseClick(Files()->viewport(), Qt::LeftButton, {}, at);
            QTest::keyClick(Files(), way == MenuWay::MenuKey ? Qt::Key_Menu : Qt::Key_F10,
                            way == MenuWay::MenuKey ? Qt::NoModifier : Qt::ShiftModifier);
        }
    }

    // Walks through the menu, the window and whatever follows, until every step has run.
    void Run(const QString& file, std::deque<std::function<bool()>> steps,
             MenuWay way = MenuWay::RightClick) {
        // Made before the menu opens, since the windows may run their loops inside OpenMenu. The
        // steps hold references to the test's locals, which outlive this call.
        Walk walk(std::move(steps));
        OpenMenu(file, way);
        // Both conditions are needed: the last step may have asked its window to close while that
        // window is still up. After 20 seconds the test fails instead of hanging.
        QTRY_VERIFY_WITH_TIMEOUT(walk.Finished() && QApplication::activeModalWidget() == nullptr,
                                 20000);
    }

    test::TempFolder game;
    test::TempFolder music;
    // OpenMenu appends to it, so it holds the items of one menu only as long as a test calls Run
    // once.
    QStringList menuItems;
};

class CutAndFadeMenu : public CutAndFade, public testing::WithParamInterface<MenuWay> {};

TEST_P(CutAndFadeMenu, OpensTheWindowAndCancelLeavesNothing) {
    // Compared with a count taken beforehand, not with zero, so files already there do not matter.
    const int shapedBefore = test::ShapedFilesLeft();
    // What a step reads is kept in locals and checked after Run, when the window is gone. The step
    // returns bool, so gtest's ASSERT macros, which return nothing, cannot be used in it.
    QString title;
    double end = 0;
    Run("recording.wav", {[&] {
            ChantShapingWindow* window = ReadyWindow();
            if (window == nullptr) {
                return false;
            }
            title = window->windowTitle();
            end = Field(window, "endField");
            // Starts the preview just before cancelling, so that the later check on the player has
            // something to prove.
            Click(window, "listenButton");
            Click(window, "cancelButton");
            return true;
        }},
        GetParam());
    // The whole list is compared, so a second menu item would fail here too.
    EXPECT_EQ(menuItems, QStringList{"Cut and fade..."});
    // Only for the right click, because the two keyboard ways left-click the file first.
    if (GetParam() == MenuWay::RightClick) {
        EXPECT_TRUE(Files()->selectedItems().isEmpty()) << "the right button selects nothing";
    }
    EXPECT_EQ(title, "Cut and fade - recording.wav") << "the caption names the file";
    EXPECT_EQ(end, 20.0) << "the whole sound is chosen at first";
    EXPECT_FALSE(running->player().IsPlaying()) << "closing stops the window's preview";
    EXPECT_TRUE(fs::is_empty(Sounds()));
    EXPECT_EQ(List(), test::kRealisticList);
    EXPECT_EQ(test::ShapedFilesLeft(), shapedBefore);
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

// Gives names such as Ways/CutAndFadeMenu.OpensTheWindowAndCancelLeavesNothing/MenuKey.
INSTANTIATE_TEST_SUITE_P(Ways, CutAndFadeMenu,
                         testing::Values(MenuWay::RightClick, MenuWay::MenuKey, MenuWay::ShiftF10),
                         [](const testing::TestParamInfo<MenuWay>& way) {
                             return NameOf(way.param);
                         });

TEST_F(CutAndFade, MenuAndWindowSpeakRussian) {
    // The language is switched in the main window first, so the menu and the window are both
    // opened after the change.
    QTest::mouseClick(Russian(), Qt::LeftButton);
    QString title;
    QString listen;
    Run("recording.wav", {[&] {
            ChantShapingWindow* window = ReadyWindow();
            if (window == nullptr) {
                return false;
            }
            title = window->windowTitle();
            listen = Child<QPushButton>(window, "listenButton")->text();
            window->close();
            return true;
        }});
    EXPECT_EQ(menuItems, QStringList{QString::fromUtf8("Обрезка и затухание...")});
    EXPECT_EQ(title, QString::fromUtf8("Обрезка и затухание - recording.wav"));
    EXPECT_EQ(listen, QString::fromUtf8("Прослушать"));
}

TEST_F(CutAndFade, DraggingOnTheWaveformFillsTheFieldsAndTypingMovesThePart) {
    double draggedStart = 0;
    double draggedEnd = 0;
    double shownStart = 0;
    double shownEnd = 0;
    double fieldStart = 0;
    double fieldEnd = 0;
    double typedStart = 0;
    double typedEnd = 0;
    Run("recording.wav", {[&] {
            ChantShapingWindow* window = ReadyWindow();
            if (window == nullptr) {
                return false;
            }
            auto* waveform = Child<WaveformView>(window, "waveform");
            const int middle = waveform->height() / 2;
            // Dragged from right to left: the part runs from the left end to the right.
            QTest::mousePress(waveform, Qt::LeftButton, {}, QPoint(300, middle));
            QTest::mouseMove(waveform, QPoint(200, middle));
            QTest::mouseRelease(waveform, Qt::LeftButton, {}, QPoint(100, middle));
            // The expected times come from the widget's own scale, so the test does not depend on
            // how wide the window is laid out.
            draggedStart = waveform->SecondsAt(100);
            draggedEnd = waveform->SecondsAt(300);
            fieldStart = Field(window, "startField");
            fieldEnd = Field(window, "endField");
            shownStart = waveform->start();
            shownEnd = waveform->end();
            Type(window, "startField", 1.234);
            Type(window, "endField", 7.5);
            typedStart = waveform->start();
            typedEnd = waveform->end();
            window->close();
            return true;
        }});
    // Makes sure the drag covered a real stretch; with an empty part the comparisons below would
    // say little.
    EXPECT_GT(draggedEnd - draggedStart, 1.0);
    // Half a millisecond is the most that rounding to three decimals can shift a time: 2.3456
    // becomes 2.346, which is 0.0004 away.
    EXPECT_NEAR(fieldStart, draggedStart, 0.0005);
    EXPECT_NEAR(fieldEnd, draggedEnd, 0.0005);
    // Exact, unlike the checks above: the waveform must hold the rounded time shown in the field,
    // not the one under the mouse.
    EXPECT_EQ(shownStart, fieldStart);
    EXPECT_EQ(shownEnd, fieldEnd);
    EXPECT_EQ(typedStart, 1.234);
    EXPECT_EQ(typedEnd, 7.5);
}

// The fade in is drawn as a line rising from silence at the start to full loudness where it
// ends: halfway along it, the line passes halfway up.
TEST_F(CutAndFade, FadesAreDrawnAsTheLoudnessTheyLeave) {
    bool drawnWithFade = false;
    // Starts as the failing answer, so a step that never ran cannot pass for a good result.
    bool drawnWithoutFade = true;
    Run("recording.wav", {[&] {
            ChantShapingWindow* window = ReadyWindow();
            if (window == nullptr) {
                return false;
            }
            auto* waveform = Child<WaveformView>(window, "waveform");
            const QColor line = waveform->palette().color(QPalette::Highlight);
            // Where the line of a fade in over the first half of the sound passes.
            const QPoint middle(waveform->width() / 4, waveform->height() / 2);
            // Searches a square of 7 by 7 pixels for the exact highlight colour, which leaves room
            // for rounding and for the thickness of the line.
            const auto lineNear = [&] {
                const QImage image = waveform->grab().toImage();
                for (int dx = -3; dx <= 3; ++dx) {
                    for (int dy = -3; dy <= 3; ++dy) {
                        if (image.pixelColor(middle + QPoint(dx, dy)) == line) {
                            return true;
                        }
                    }
                }
                return false;
            };
            // Taken before the fade is typed, to show that the colour is not at that spot anyway.
            drawnWithoutFade = lineNear();
            // Ten of the 20 seconds, so the line ends at half the width. In a view of 800 by 200
            // it passes the point (200, 100), a quarter across and halfway up.
            Type(window, "fadeInField", 10.0);
            drawnWithFade = lineNear();
            window->close();
            return true;
        }});
    EXPECT_TRUE(drawnWithFade);
    EXPECT_FALSE(drawnWithoutFade);
}

TEST_F(CutAndFade, InstallTakesTheCutToTheSampleWithFadesFromAndToSilence) {
    const int shapedBefore = test::ShapedFilesLeft();
    int shapedDuringInstall = 0;
    Run("recording.wav", {[&] {
                              ChantShapingWindow* window = ReadyWindow();
                              if (window == nullptr) {
                                  return false;
                              }
                              Type(window, "startField", 2.5);
                              Type(window, "endField", 6.25);
                              Type(window, "fadeInField", 0.5);
                              Type(window, "fadeOutField", 1.0);
                              // The ID dialog is left to a second step, because the walk gets
                              // there only after this one has returned.
                              Click(window, "installButton");
                              return true;
                          },
                          [&] {
                              if (!Dialog().isVisible()) {
                                  return false;
                              }
                              // Counted while the dialog still waits for the ID, when the shaped
                              // file has been made but not yet installed.
                              shapedDuringInstall = test::ShapedFilesLeft();
                              QTest::keyClicks(IdEdit(), "321");
                              QTest::keyClick(IdEdit(), Qt::Key_Return);
                              return true;
                          }});
    EXPECT_EQ(shapedDuringInstall, shapedBefore + 1) << "the shaped file lives through the install";
    EXPECT_EQ(test::ShapedFilesLeft(), shapedBefore) << "and goes after it";
    // The old list must stay byte for byte in front of the new entry. The ID 321 typed above shows
    // up both in this entry and in the name of the installed file.
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_321\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(messages.shown.empty());

    // Compared with the corpus file itself. The part lasts 6.25 - 2.5 = 3.75 s; the fades take 0.5
    // s and 1.0 s of it, leaving 2.25 s at full loudness.
    test::ExpectCutOf(Sounds() / "fm_pl_321.wav", PathFromUtf8(test::CorpusFile(kRecording)),
                      test::AskedCut{2.5, 6.25, 0.5, 1.0});
}

TEST_F(CutAndFade, ListenPlaysTheCutAndASecondListenStopsIt) {
    int playing = 0;
    int stopped = 0;
    int replayed = 0;
    bool stillPlaying = false;
    Run("other.wav", {[&] {
            ChantShapingWindow* window = ReadyWindow();
            if (window == nullptr) {
                return false;
            }
            Type(window, "startField", 1.0);
            Type(window, "endField", 3.5);
            Click(window, "listenButton");
            playing = test::RecordPeak(4410);
            Click(window, "listenButton");
            // Gives sound already handed to the output time to run out before silence is measured.
            QTest::qWait(300);
            stopped = test::RecordPeak(4410);
            // A changed cut plays again at once, whatever played before.
            Click(window, "listenButton");
            Type(window, "endField", 3.0);
            // The second click stopped the sound because the cut was the same. Here the end has
            // moved from 3.5 to 3.0, so the same button must start the new cut, not stop the old
            // one.
            Click(window, "listenButton");
            replayed = test::RecordPeak(4410);
            // Read before Cancel, which ends the playing.
            stillPlaying = running->player().IsPlaying();
            Click(window, "cancelButton");
            return true;
        }});
    EXPECT_GT(playing, test::kAudiblePeak);
    EXPECT_LT(stopped, test::kSilentPeak);
    EXPECT_GT(replayed, test::kAudiblePeak);
    EXPECT_TRUE(stillPlaying);
    QTest::qWait(300);
    EXPECT_LT(test::RecordPeak(4410), test::kSilentPeak) << "closing the window stopped it";
}

TEST_F(CutAndFade, FileThatCannotBeDecodedSaysWhyAndOffersNothing) {
    music.Write("broken.mp3", "no sound in here");
    // The fixture opened this folder before the broken file existed, so it is asked for again to
    // bring the file into the list.
    Folders()->MoveTo(music.path());
    QString reason;
    bool listenEnabled = true;
    bool installEnabled = true;
    Run("broken.mp3", {[&] {
            auto* window = qobject_cast<ChantShapingWindow*>(QApplication::activeModalWidget());
            // ReadyWindow would wait for good here, as Listen stays disabled. The reason text is
            // what shows that decoding has been tried.
            if (window == nullptr ||
                window->findChild<QLabel*>(QStringLiteral("reasonLabel"))->text().isEmpty()) {
                return false;
            }
            reason = Child<QLabel>(window, "reasonLabel")->text();
            listenEnabled = Child<QPushButton>(window, "listenButton")->isEnabled();
            installEnabled = Child<QPushButton>(window, "installButton")->isEnabled();
            window->close();
            return true;
        }});
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(listenEnabled);
    EXPECT_FALSE(installEnabled);
    EXPECT_TRUE(fs::is_empty(Sounds()));
}

// One set of times the window must turn down, with the exact text it must give for it.
struct Refusal {
    const char* name;
    double start;
    double end;
    double fadeIn;
    const char* reason;
};

// Without this gtest would print the struct as raw bytes in its messages.
void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class CutAndFadeRefusal : public CutAndFade, public testing::WithParamInterface<Refusal> {};

TEST_P(CutAndFadeRefusal, IsShownAndNothingIsInstalled) {
    const Refusal refusal = GetParam();
    QString afterListen;
    QString afterInstall;
    bool stillOpen = false;
    Run("recording.wav", {[&] {
            ChantShapingWindow* window = ReadyWindow();
            if (window == nullptr) {
                return false;
            }
            Type(window, "endField", refusal.end);
            Type(window, "startField", refusal.start);
            Type(window, "fadeInField", refusal.fadeIn);
            Click(window, "listenButton");
            afterListen = Child<QLabel>(window, "reasonLabel")->text();
            // Touches only the fade out; the start, the end and the fade in stay as typed, so
            // Install has to refuse for the same reason as Listen.
            Type(window, "fadeOutField", 0);
            Click(window, "installButton");
            afterInstall = Child<QLabel>(window, "reasonLabel")->text();
            // Read before the step closes the window itself, to show that the refused Install did
            // not close it.
            stillOpen = window->isVisible();
            window->close();
            return true;
        }});
    EXPECT_EQ(afterListen, refusal.reason);
    EXPECT_EQ(afterInstall, refusal.reason);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(running->player().IsPlaying());
    EXPECT_TRUE(fs::is_empty(Sounds()));
    EXPECT_EQ(List(), test::kRealisticList);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutAndFadeRefusal,
                         testing::Values(Refusal{"StartPastTheEnd", 25, 30, 0,
                                                 "The sound lasts 20.0 s: it cannot be cut there"},
                                         Refusal{"EndPastTheSound", 1, 21, 0,
                                                 "The sound lasts 20.0 s: it cannot be cut there"},
                                         Refusal{"EndBeforeStart", 5, 4, 0,
                                                 "The end must come after the start"},
                                         Refusal{"FadeLongerThanThePart", 2, 3, 1.5,
                                                 "A fade cannot be longer than the chant (1.0 s)"}),
                         test::CaseName());

}  // namespace
}  // namespace stadivox
