// The chants a game holds, in the Windows program: the chants button and the "Installed chants"
// window (its list, order, filter, Remove after asking, Repair), and files dropped on the main
// window (one through the ID dialog, several as a batch of a chosen kind).
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/chant_texts.h"
#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "audio_corpus.h"
#include "game_fixture.h"
#include "program_fixture.h"
#include "tone_wav.h"
#include "win32/chants_window.h"
#include "win32/questions.h"
#include "win32/wide_text.h"

namespace stadivox {
namespace {

using namespace win32;
using test::Text;
using Rows = std::vector<std::string>;

// Presses a button of the box that opens, from inside its loop; remembers the box's text.
class BoxAnswer {
public:
    // The watch is armed as soon as the object exists, so it must be made before the click or drop
    // that opens the box: that call does not come back until the box is closed. The callback
    // answers the first shown dialog and then `done()` holds. It captures `this`, so the object
    // has to stay where it was made until the box is answered.
    explicit BoxAnswer(int button)
        : watch_([] { return !test::ShownDialogs().empty(); },
                 [this, button] {
                     const HWND box = test::ShownDialogs().front();
                     // Read before the click, because the click closes the box and its controls go
                     // with it.
                     text_ = Text(::GetDlgItem(box, 0xFFFF));
                     const HWND pressed = ::GetDlgItem(box, button);
                     // ASSERT leaves only this callback. A missing button is recorded as a failure
                     // and nothing is clicked.
                     ASSERT_NE(pressed, nullptr) << "the box has button " << button;
                     ::SendMessageW(pressed, BM_CLICK, 0, 0);
                 }) {}
    bool done() const { return watch_.done(); }
    const std::string& text() const { return text_; }

private:
    // Declared before `watch_`, so that it is built before the watch and destroyed after it: the
    // callback writes into it.
    std::string text_;
    test::WhenReady watch_;
};

// Asks the list itself for the text of one cell and returns it as UTF-8. The buffer holds 511
// characters and the closing null, so longer text would come back cut.
std::string CellText(HWND list, int row, int column) {
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
    return Utf8(buffer);
}

// Starts the program on a small game folder. Tests add files or rewrite the list after that, but
// before they open the chants window, which reads the folder when it opens.
class ChantsTest : public test::ProgramFixture {
protected:
    // Gives each finding a chant. The list has lines for player 123 and team 45, which have no
    // files. The folder has files for player 9 and team 1000, which have no lines, and the file of
    // 1000 holds plain text. The settings must be written before `Start()`, which reads them.
    ChantsTest() {
        game.Write("FM 2009\\data\\match events\\match_sounds.cfg", test::kRealisticList);
        game.Write("FM 2009\\data\\sounds\\fm_pl_9.wav", Corpus("tone44k.wav"));
        game.Write("FM 2009\\data\\sounds\\fm_tm_1000.wav", "RIFF, but not a sound");
        WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n");
        Start();
    }

    static std::string Corpus(const std::string& name) {
        return test::ReadBytes(PathFromUtf8(test::CorpusFile(name)));
    }
    // Raw bytes with their line ends, so that comparisons show any change in the list, not only
    // changed entries.
    std::string List() const {
        return test::ReadBytes(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    }
    fs::path Sounds() const { return game / "FM 2009\\data\\sounds"; }

    // Clicks the chants button and runs `inside` once the window is open (it runs its own
    // loop); the window is closed with its close box afterwards.
    void WithChantsWindow(const std::function<void(ChantsWindow&)>& inside) {
        bool opened = false;
        // Must exist before the click below: the click returns only after the window has closed,
        // so everything done inside it is started by this watch.
        const test::WhenReady watch(
            [this] { return Main().chantsWindow() != nullptr && Main().chantsWindow()->IsShown(); },
            [&] {
                opened = true;
                ChantsWindow& window = *Main().chantsWindow();
                // An ASSERT that fails in `inside` returns only from `inside`. The close message
                // below is still sent, so the main window does not stay blocked.
                inside(window);
                ::SendMessageW(window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
            });
        ::SendMessageW(Control(kChantsButtonId), BM_CLICK, 0, 0);
        test::ProcessMessages();
        // Without this check a window that never opened would pass, since none of the expectations
        // in `inside` would have run.
        EXPECT_TRUE(opened);
        EXPECT_TRUE(::IsWindowEnabled(Window())) << "the main window is usable again";
    }

    // The shown rows as "kind id state".
    static Rows Shown(const ChantsWindow& window) {
        // Reads what the list displays, so the order and filter in force count. The cells
        // "Player", "9" and "no list line" become "Player 9 no list line"; a chant with two
        // findings has both in its state cell, divided by a comma.
        const HWND list = window.Control(kChantListId);
        Rows rows;
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            rows.push_back(CellText(list, row, kKindColumn) + " " + CellText(list, row, kIdColumn) +
                           " " + CellText(list, row, kStateColumn));
        }
        return rows;
    }

    // Adds the row to the choice and moves the focus to it. Rows chosen earlier stay chosen, so
    // two calls choose two chants. The ID is matched as shown text, whatever the kind, and the
    // first match is taken; an ID without a row fails the test.
    static void Select(const ChantsWindow& window, const std::string& id) {
        const HWND list = window.Control(kChantListId);
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            if (CellText(list, row, kIdColumn) == id) {
                ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED,
                                      LVIS_SELECTED | LVIS_FOCUSED);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << id;
    }

    // A click on a column's header, as the list tells its window.
    static void ClickHeader(const ChantsWindow& window, int column) {
        // The notification goes straight to the chants window, so no mouse position or visible
        // header is needed. A column click concerns no row, hence the item of -1.
        NMLISTVIEW click{};
        click.hdr.hwndFrom = window.Control(kChantListId);
        click.hdr.idFrom = kChantListId;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        ::SendMessageW(window.hwnd(), WM_NOTIFY, kChantListId, reinterpret_cast<LPARAM>(&click));
    }

    // Drops files on the main window as a file manager does.
    void Drop(const std::vector<fs::path>& files) {
        // Each name ends with a null and one more null ends the list: two files a and b give a,
        // null, b, null, null.
        std::wstring names;
        for (const fs::path& file : files) {
            names += file.wstring() + L'\0';
        }
        names += L'\0';
        // The block is the header followed directly by the names. `names.size()` counts the nulls
        // too, as they are part of the string.
        const SIZE_T bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
        // GHND gives movable, zeroed memory, so the header fields not set below (the drop point
        // and its flag) are zero. The test does not free it: by the rules of WM_DROPFILES the
        // receiver releases it with DragFinish.
        const HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
        auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
        // The offset of the names in bytes from the start of the block. `fWide` tells the reader
        // that they are UTF-16.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                    names.size() * sizeof(wchar_t));
        ::GlobalUnlock(memory);
        ::SendMessageW(Window(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }

    test::TempFolder game;
    // Holds the files dropped from outside the game, so that they are never mistaken for installed
    // ones.
    test::TempFolder music;
};

TEST_F(ChantsTest, ButtonTakesItsCaptionFromTheLanguage) {
    // Compared with the text table first and with the literal next, so that both a button with the
    // wrong key and a wrong entry in the table are noticed.
    EXPECT_EQ(Text(Control(kChantsButtonId)), Main().texts()[TextKey::ChantsButton]);
    EXPECT_EQ(Text(Control(kChantsButtonId)), "Chants...");
    // The caption has to change in the running window, without a restart.
    test::Click(Control(kRussianSwitchId));
    EXPECT_EQ(Text(Control(kChantsButtonId)), "Кричалки...");
}

TEST_F(ChantsTest, WindowListsSortsAndFiltersTheChantsWithTheirFindings) {
    WithChantsWindow([&](ChantsWindow& window) {
        EXPECT_EQ(Text(window.hwnd()), "Installed chants");
        // The order before any header click: players before teams, and within a kind by number, so
        // 9 comes before 123. Chants known only from the list and chants known only from their
        // files stand in the same rows.
        EXPECT_EQ(Shown(window),
                  (Rows{"Player 9 no list line", "Player 123 no file", "Team 45 no file",
                        "Team 1000 no list line, not a WAV file the game plays"}));
        const HWND list = window.Control(kChantListId);
        EXPECT_EQ(CellText(list, 0, kFileColumn), "fm_pl_9.wav");
        EXPECT_EQ(CellText(list, 0, kLengthColumn), "4.0 s");

        ClickHeader(window, kIdColumn);
        // Sorted as text, 1000 would come before 9.
        EXPECT_EQ(Shown(window).front(), "Player 9 no list line") << "IDs sort as numbers";
        EXPECT_EQ(Shown(window).back(), "Team 1000 no list line, not a WAV file the game plays");
        ClickHeader(window, kIdColumn);
        EXPECT_EQ(Shown(window).front(), "Team 1000 no list line, not a WAV file the game plays")
            << "a second click turns the order round";

        // The filter looks at the state as well as the ID, and ignores case: "NO FILE" finds "no
        // file". The rows with "no list line" drop out, and an empty filter brings all four back.
        test::SetText(window.Control(kChantFilterId), "NO FILE");
        EXPECT_EQ(Shown(window), (Rows{"Player 123 no file", "Team 45 no file"}));
        test::SetText(window.Control(kChantFilterId), "");
        EXPECT_EQ(Shown(window).size(), 4u);
    });
}

// IDs sort by their number however long they are (a hand-edited list may hold any), the same
// order as the catalogue's; nothing in the window parses them.
TEST_F(ChantsTest, IdsOfAnyLengthSortByTheirNumber) {
    // Written after the program has started but before the window opens, so the test also relies
    // on the list being read at opening. The long ID has 21 digits, more than a 64-bit integer can
    // hold.
    game.Write("FM 2009\\data\\match events\\match_sounds.cfg",
               std::string(test::kRealisticList) +
                   "SOUND_PLAYER_CHANT, \"FM_pl_123456789012345678901\", 0, 1, 2, 0\r\n"
                   "SOUND_TEAM_CHANT, \"FM_tm_0045\", 0, 1, 2, 0\r\n");
    WithChantsWindow([&](ChantsWindow& window) {
        ClickHeader(window, kIdColumn);
        const HWND list = window.Control(kChantListId);
        Rows ids;
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            ids.push_back(CellText(list, row, kIdColumn));
        }
        // The kinds mix here, as only the number counts. 45 and 0045 have the same value but stay
        // two rows, the shorter first, and each is shown as it was written.
        EXPECT_EQ(ids, (Rows{"9", "45", "0045", "123", "1000", "123456789012345678901"}));
    });
    EXPECT_TRUE(messages.shown.empty());
}

// With Russian chosen, the window, its question and its states speak Russian.
TEST_F(ChantsTest, WindowSpeaksTheChosenLanguage) {
    test::Click(Control(kRussianSwitchId));
    // Gives 123 a file beside its line, the two things the question below speaks of.
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", Corpus("tone44k.wav"));
    WithChantsWindow([&](ChantsWindow& window) {
        EXPECT_EQ(Text(window.hwnd()), "Установленные кричалки");
        EXPECT_EQ(Text(window.Control(kRemoveChantId)), "Удалить...");
        EXPECT_EQ(Text(window.Control(kRepairChantsId)), "Починить");
        EXPECT_EQ(Shown(window).front(), "Игрок 9 нет строки в списке");
        HDITEMW title{};
        wchar_t buffer[64] = {};
        title.mask = HDI_TEXT;
        title.pszText = buffer;
        title.cchTextMax = 64;
        // The header is a control of its own, so the column title is asked from it and not from
        // the list.
        const HWND header = ListView_GetHeader(window.Control(kChantListId));
        ::SendMessageW(header, HDM_GETITEMW, kStateColumn, reinterpret_cast<LPARAM>(&title));
        EXPECT_EQ(Utf8(buffer), "Состояние");
        EXPECT_EQ(Text(window.Control(kLevelButtonId)), "Выровнять");
        Select(window, "123");
        // Answered with No, because only the wording matters here.
        const BoxAnswer no(IDNO);
        ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
        ASSERT_TRUE(no.done());
        EXPECT_EQ(no.text(), "Удалить кричалку (игрок) 123: её файл и её строку в списке игры?");
    });
}

// Undo names the latest change and takes it back, file and list to the byte.
TEST_F(ChantsTest, UndoTakesBackTheLatestChange) {
    // With both a file and a line, the removal changes two places and Undo has to restore both.
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", Corpus("tone44k.wav"));
    const std::string listBefore = List();
    WithChantsWindow([&](ChantsWindow& window) {
        const HWND undo = window.Control(kUndoChangeId);
        EXPECT_FALSE(::IsWindowEnabled(undo)) << "nothing to undo yet";
        Select(window, "123");
        const BoxAnswer yes(IDYES);
        ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
        ASSERT_TRUE(yes.done());
        // Makes sure that the removal really happened; otherwise the comparisons at the end would
        // pass with nothing undone.
        ASSERT_FALSE(fs::exists(Sounds() / "fm_pl_123.wav"));
        EXPECT_TRUE(::IsWindowEnabled(undo));
        EXPECT_TRUE(Text(undo).starts_with("Undo ")) << Text(undo);
        EXPECT_NE(Text(undo).find("123"), std::string::npos) << "it names the chant";

        ::SendMessageW(undo, BM_CLICK, 0, 0);
        // Four rows again: 9, 123, 45 and 1000.
        EXPECT_EQ(Shown(window).size(), 4u) << "the list is read again";
        // The undone removal was the only change, so nothing is left to take back.
        EXPECT_FALSE(::IsWindowEnabled(undo));
    });
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_123.wav"), Corpus("tone44k.wav"));
    EXPECT_EQ(List(), listBefore);
    EXPECT_TRUE(messages.shown.empty());
}

// Measures the file on disk apart from the window, so the tests do not rely on the number the
// window shows. A file that cannot be read is recorded as a failure and an empty sound is measured
// instead. Without an integrated loudness the result is 0.0, which cannot pass for the -20.0 the
// tests expect.
double MeasuredLufs(const fs::path& file) {
    const auto sound = audio::ReadPcmSound(Utf8FromPath(file));
    EXPECT_TRUE(sound.has_value()) << Utf8FromPath(file);
    const auto loudness = audio::MeasureLoudness(sound.value_or(audio::PcmSound{}));
    return loudness && loudness->integrated ? *loudness->integrated : 0.0;
}

// The loudness column fills in as the chants are measured and sorts by its number; the target
// chosen in the window (the player's setting, saved when the program ends) and Level bring the
// chosen chants to it as one change, which Undo takes back to the byte.
TEST_F(ChantsTest, LevelBringsTheChosenChantsToTheTargetAndUndoTakesItBack) {
    // With the corpus's tone of chant 9 between this one and the next, the sorted column has a
    // known order: 123, 9, 45.
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", test::ToneWav(3, 0.05));
    // Louder than the corpus's tone of chant 9.
    game.Write("FM 2009\\data\\sounds\\fm_tm_45.wav", test::ToneWav(3, 0.9));
    // Copies from before the levelling, to compare with after it and after Undo.
    const std::string quiet = test::ReadBytes(Sounds() / "fm_pl_123.wav");
    const std::string loud = test::ReadBytes(Sounds() / "fm_tm_45.wav");
    const std::string untouched = test::ReadBytes(Sounds() / "fm_pl_9.wav");
    WithChantsWindow([&](ChantsWindow& window) {
        const HWND list = window.Control(kChantListId);
        // Measuring goes on while messages are handled, so the test waits in steps of 10 ms. 2000
        // steps make about 20 seconds at most, and the ASSERT below ends the test body if that was
        // not enough.
        for (int waited = 0; waited < 2000 && !window.MeasuringFinished(); ++waited) {
            test::Wait(10);
        }
        ASSERT_TRUE(window.MeasuringFinished());
        // Gives messages still in the queue time to be handled before the cells are read.
        test::Wait(50);
        ClickHeader(window, kLoudnessColumn);
        Rows ids;
        Rows cells;
        for (int row = 0; row < ListView_GetItemCount(list); ++row) {
            ids.push_back(CellText(list, row, kIdColumn));
            cells.push_back(CellText(list, row, kLoudnessColumn));
        }
        ASSERT_EQ(ids.size(), 4u);
        // Chant 1000 holds no sound, so its cell has words in place of a number.
        EXPECT_EQ(ids[0], "1000") << "no number first";
        EXPECT_EQ(cells[0], "no WAV file the game plays");
        EXPECT_EQ(ids[1], "123");
        EXPECT_EQ(ids[3], "45");
        // `stod` reads the number at the start of the cell and stops at the first character that
        // does not belong to it; the peak that follows is ignored.
        const double shown = std::stod(cells[3]);
        // A number rounded to one decimal can be 0.05 away from the exact one; the last 0.001
        // leaves room for floating point.
        EXPECT_NEAR(shown, MeasuredLufs(Sounds() / "fm_tm_45.wav"), 0.051) << cells[3];
        EXPECT_TRUE(cells[3].ends_with(" dBTP")) << cells[3];

        const HWND level = window.Control(kLevelButtonId);
        EXPECT_FALSE(::IsWindowEnabled(level)) << "the loudness is off";
        // CB_SETCURSEL does not tell the parent about the new choice, so the CBN_SELCHANGE a
        // user's choice would cause is sent by hand.
        const HWND target = window.Control(kTargetComboId);
        ::SendMessageW(target, CB_SETCURSEL, 1, 0);
        ::SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(kTargetComboId, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(target));
        EXPECT_TRUE(::IsWindowEnabled(window.Control(kTargetLufsId)));
        // Text that is no number has to switch Level off at once, and a number has to switch it on
        // again, with no other input between them.
        test::SetText(window.Control(kTargetLufsId), "loud");
        EXPECT_FALSE(::IsWindowEnabled(level)) << "no number to level to";
        test::SetText(window.Control(kTargetLufsId), "-20");
        ASSERT_TRUE(::IsWindowEnabled(level));

        Select(window, "123");
        // Adds to the choice, so both chants are levelled while 9 stays out.
        Select(window, "45");
        ::SendMessageW(level, BM_CLICK, 0, 0);
        EXPECT_EQ(Text(level), "Level");
        // One entry for both chants: a single Undo has to restore both files.
        EXPECT_EQ(Text(window.Control(kUndoChangeId)), "Undo levelling of 2 chants");
    });
    EXPECT_NEAR(MeasuredLufs(Sounds() / "fm_pl_123.wav"), -20.0, 0.5);
    EXPECT_NEAR(MeasuredLufs(Sounds() / "fm_tm_45.wav"), -20.0, 0.5);
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_9.wav"), untouched) << "not chosen";
    // The levelling ends with one report. It is checked after the window has closed, as are the
    // files.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.starts_with("2 levelled to -20.0 LUFS, 0 skipped\n"))
        << messages.shown[0].text;
    // The state the program would save at its end, so the choice outlives the window it was made
    // in.
    EXPECT_EQ(Main().EndState().loudness, (LoudnessSetting{LoudnessMode::Lufs, -20.0}));

    // Opened a second time to show that the setting and the history do not belong to one window:
    // the change made in the first is undone from this one.
    WithChantsWindow([&](ChantsWindow& window) {
        EXPECT_EQ(::SendMessageW(window.Control(kTargetComboId), CB_GETCURSEL, 0, 0), 1)
            << "the window shows the setting";
        // Typed as "-20" and shown as "-20.0": the field is filled from the stored number, not
        // from the typed text.
        EXPECT_EQ(Text(window.Control(kTargetLufsId)), "-20.0");
        ::SendMessageW(window.Control(kUndoChangeId), BM_CLICK, 0, 0);
    });
    // The old bytes come back, not a sound levelled the other way, which could differ from them.
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_123.wav"), quiet);
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_tm_45.wav"), loud);
}

TEST_F(ChantsTest, RemoveAsksFirstAndTakesTheFileAndItsLineOnly) {
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", Corpus("tone44k.wav"));
    WithChantsWindow([&](ChantsWindow& window) {
        Select(window, "123");
        {
            // The block ends this answer before the next one is made, so that only one watch at a
            // time looks for a box.
            const BoxAnswer no(IDNO);
            ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
            ASSERT_TRUE(no.done());
            EXPECT_EQ(no.text(),
                      RemoveQuestion(ChantRef{ChantKind::Player, "123"}, Main().texts()));
        }
        // After No, neither the list nor the file may have changed.
        EXPECT_EQ(List(), test::kRealisticList);
        EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_123.wav"));

        const BoxAnswer yes(IDYES);
        ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
        ASSERT_TRUE(yes.done());
        EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_123.wav"));
        // Only the line of FM_pl_123 is gone. The crowd sound, the other chant and the lone "#"
        // keep their places and their line ends.
        EXPECT_EQ(List(),
                  "SOUND_CROWD_GOAL, \"crowd_goal\", 0, 1, 2, 0\r\n"
                  "SOUND_TEAM_CHANT, \"FM_tm_45\", 0, 1, 2, 0\r\n"
                  "#\r\n");
        EXPECT_EQ(Shown(window).size(), 3u) << "the list is read again";
    });
    EXPECT_TRUE(messages.shown.empty());
}

// Handles messages until `done` holds, for up to two seconds.
void WaitUntil(const std::function<bool()>& done) {
    // Running out of time is not reported, so callers check the condition again afterwards.
    for (int i = 0; i < 200 && !done(); ++i) {
        test::Wait(10);
    }
}

// Every chosen chant goes after one question that names them, as one change Undo takes back.
TEST_F(ChantsTest, RemoveTakesEveryChosenChantAsOneChange) {
    // Chant 9 has a file but no line, and 123 has both, so one change covers two different kinds
    // of removal.
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", Corpus("tone44k.wav"));
    const std::string listBefore = List();
    WithChantsWindow([&](ChantsWindow& window) {
        Select(window, "9");
        Select(window, "123");
        const BoxAnswer yes(IDYES);
        ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
        ASSERT_TRUE(yes.done());
        // Both chants are named in one box. A second box would find no watch to answer it.
        EXPECT_EQ(yes.text(),
                  "Remove 2 chants, their files and their lines in the game's list, as one "
                  "change: player 9, player 123?");
        EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_9.wav"));
        EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_123.wav"));
        const HWND undo = window.Control(kUndoChangeId);
        EXPECT_EQ(Text(undo), "Undo removal of 2 chants");
        ::SendMessageW(undo, BM_CLICK, 0, 0);
        // Had each chant been a change of its own, one would still be waiting here.
        EXPECT_FALSE(::IsWindowEnabled(undo)) << "one undo took the whole removal back";
    });
    EXPECT_EQ(List(), listBefore);
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_9.wav"), Corpus("tone44k.wav"));
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_123.wav"), Corpus("tone44k.wav"));
}

// The Delete key, pressed as a person does, is Remove with its question; afterwards no other
// chant is chosen in the removed one's place, and Play and Remove wait for a choice.
TEST_F(ChantsTest, DeleteKeyRemovesAndAfterwardsNothingIsChosen) {
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", Corpus("tone44k.wav"));
    WithChantsWindow([&](ChantsWindow& window) {
        const HWND list = window.Control(kChantListId);
        const HWND play = window.Control(kPlayChantId);
        const HWND remove = window.Control(kRemoveChantId);
        // Both buttons need a chosen row, and a newly opened window has none.
        EXPECT_FALSE(::IsWindowEnabled(play)) << "nothing chosen yet";
        EXPECT_FALSE(::IsWindowEnabled(remove));
        ::SetForegroundWindow(window.hwnd());
        ::SetFocus(list);
        Select(window, "123");
        EXPECT_TRUE(::IsWindowEnabled(play));
        EXPECT_TRUE(::IsWindowEnabled(remove));
        {
            const BoxAnswer yes(IDYES);
            // The key goes to the window that has the focus, so the list was focused above. Unlike
            // a click sent with SendMessageW, nothing here waits for the box, so `WaitUntil` has
            // to handle messages until it is answered.
            test::PressKeys(L"\x7f");
            WaitUntil([&] { return yes.done(); });
            ASSERT_TRUE(yes.done()) << "Delete asks as Remove does";
            EXPECT_EQ(yes.text(),
                      RemoveQuestion(ChantRef{ChantKind::Player, "123"}, Main().texts()));
        }
        // `done()` says only that Yes was pressed. The file is deleted after the box has closed,
        // so that is waited for separately.
        WaitUntil([&] { return !fs::exists(Sounds() / "fm_pl_123.wav"); });
        EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_123.wav"));
        EXPECT_EQ(Shown(window).size(), 3u);
        // Row positions shift when a row goes, so a choice kept by position would now rest on
        // another chant, and a second Delete would be aimed at that one.
        EXPECT_EQ(ListView_GetSelectedCount(list), 0u) << "no other chant chosen in its place";
        EXPECT_FALSE(::IsWindowEnabled(play));
        EXPECT_FALSE(::IsWindowEnabled(remove));
    });
}

// The columns fit the list (no horizontal scroll bar), the sorted Length header has room for
// its title and arrow, and a long Undo caption is cut at its end, not at both.
TEST_F(ChantsTest, HeadersAndUndoCaptionFitTheirRoom) {
    test::Click(Control(kRussianSwitchId));
    // A 21-digit ID makes the Undo caption too long for its button.
    game.Write("FM 2009\\data\\sounds\\fm_pl_123456789012345678901.wav", Corpus("tone44k.wav"));
    WithChantsWindow([&](ChantsWindow& window) {
        const HWND list = window.Control(kChantListId);
        ClickHeader(window, kLengthColumn);
        test::ProcessMessages();
        // The list sets this style bit on itself when its columns are wider than it is.
        EXPECT_EQ(::GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL, 0) << "no horizontal scroll bar";
        const std::wstring title = Wide(ChantColumnTitles(Main().texts())[kLengthColumn]);
        // The list measures the title in its own font, so the check holds for whatever font and
        // scaling are in use.
        const auto titleWidth = static_cast<int>(
            ::SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title.c_str())));
        EXPECT_GE(ListView_GetColumnWidth(list, kLengthColumn), titleWidth + 28)
            << "the title beside the sort arrow";

        Select(window, "123456789012345678901");
        const BoxAnswer yes(IDYES);
        ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
        ASSERT_TRUE(yes.done());
        const HWND undo = window.Control(kUndoChangeId);
        // The start must be whole and the dots must stand at the end. Text cut on both sides would
        // fail the first of the two checks.
        const std::wstring shown = Wide(Text(undo));
        EXPECT_TRUE(shown.starts_with(L"Отменить удаление")) << Text(undo);
        EXPECT_TRUE(shown.ends_with(L"...")) << Text(undo);
        RECT room{};
        ::GetClientRect(undo, &room);
        const HDC dc = ::GetDC(undo);
        // A new device context starts with the system font, so the button's own font is selected
        // for the measuring; the old one is put back before the context is released.
        const HGDIOBJ before =
            ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(undo, WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        ::SelectObject(dc, before);
        ::ReleaseDC(undo, dc);
        // The client area starts at 0, so `right` is its width.
        EXPECT_LE(size.cx, room.right) << Text(undo);
    });
}

// Clear history, after a yes, leaves Undo nothing to take back; the chants stay.
TEST_F(ChantsTest, ClearHistoryAsksThenDropsTheChanges) {
    game.Write("FM 2009\\data\\sounds\\fm_pl_123.wav", Corpus("tone44k.wav"));
    WithChantsWindow([&](ChantsWindow& window) {
        const HWND clear = window.Control(kClearHistoryId);
        EXPECT_EQ(Text(clear), "Clear history...");
        EXPECT_FALSE(::IsWindowEnabled(clear)) << "an empty history";
        Select(window, "123");
        {
            // This removal gives the history its one change, the (1) in the question below. The
            // block ends the answer before the box of Clear history is awaited.
            const BoxAnswer yes(IDYES);
            ::SendMessageW(window.Control(kRemoveChantId), BM_CLICK, 0, 0);
            ASSERT_TRUE(yes.done());
        }
        ASSERT_TRUE(::IsWindowEnabled(clear));
        const BoxAnswer yes(IDYES);
        ::SendMessageW(clear, BM_CLICK, 0, 0);
        ASSERT_TRUE(yes.done());
        EXPECT_EQ(yes.text(),
                  "Drop the changes the history holds (1)? Undo can no longer take them back; the "
                  "chants stay as they are.");
        EXPECT_FALSE(::IsWindowEnabled(clear));
        EXPECT_FALSE(::IsWindowEnabled(window.Control(kUndoChangeId)));
    });
    // Clearing must not undo the removal: the file stays gone.
    EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_123.wav"));
    // The only message comes from the clearing; the removal reports nothing.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Changes dropped from the history: 1.");
}

TEST_F(ChantsTest, RepairRegistersFilesAndOnRequestDropsLinesWithoutFiles) {
    WithChantsWindow([&](ChantsWindow& window) {
        // Ticks the option to drop lines without files, which the repair carries out only on
        // request.
        test::Click(window.Control(kDropMissingId));
        ::SendMessageW(window.Control(kRepairChantsId), BM_CLICK, 0, 0);
        // Chant 9 has gained a line. 123 and 45 had lines but no files, so they are gone from both
        // places, and 1000 stays as it was.
        EXPECT_EQ(Shown(window),
                  (Rows{"Player 9 ok", "Team 1000 no list line, not a WAV file the game plays"}));
    });
    // A file the game cannot play is left without a line, and the player is told.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    // One line added for 9, and two removed, those of 123 and 45.
    EXPECT_EQ(messages.shown[0].text,
              "1 line(s) added to the game's list, 2 removed; 0 leftover temporary file(s) "
              "removed\n\n" +
                  Main().texts()[TextKey::RepairLeftOut] +
                  "\nTeam 1000: no list line, not a WAV file the game plays");
    EXPECT_EQ(List().find("FM_tm_1000"), std::string::npos);
    EXPECT_EQ(List().find("FM_pl_123"), std::string::npos);
    EXPECT_NE(List().find("\"FM_pl_9\""), std::string::npos);
    // The repair leaves a copy beside the list it rewrites.
    EXPECT_TRUE(fs::exists(game / "FM 2009\\data\\match events\\match_sounds.cfg.bak"));
}

TEST_F(ChantsTest, PlayPreviewsTheSelectedChant) {
    WithChantsWindow([&](ChantsWindow& window) {
        Select(window, "9");
        ::SendMessageW(window.Control(kPlayChantId), BM_CLICK, 0, 0);
        EXPECT_TRUE(running->player().IsPlaying());
        // The choice grows to two rows, with the focus now on 123.
        Select(window, "123");
        // Stopped first, so that a sound playing after the next click could only have come from
        // that click.
        running->player().Stop();
        ::SendMessageW(window.Control(kPlayChantId), BM_CLICK, 0, 0);
        EXPECT_FALSE(running->player().IsPlaying()) << "a chant without a file plays nothing";
    });
}

TEST_F(ChantsTest, GameWithoutAListOpensNoWindow) {
    // The list is removed while the program runs, so it has to be missed at the click and not at
    // the start.
    fs::remove(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    ::SendMessageW(Control(kChantsButtonId), BM_CLICK, 0, 0);
    test::ProcessMessages();
    // No window opens and no loop runs, so the click returns without a watch to close anything.
    EXPECT_EQ(Main().chantsWindow(), nullptr);
    messages.ExpectOnly(TextKey::ListMissing, MessageIcon::Information, Main().texts());
}

TEST_F(ChantsTest, OneDroppedFileOpensTheIdDialogForIt) {
    const fs::path chant = music.Write("Гимн.wav", Corpus("tone44k.wav"));
    bool opened = false;
    // Set up before the drop, because the dialog opens while the drop is being handled.
    const test::WhenReady watch([this] { return Dialog().IsShown(); },
                                [&] {
                                    opened = true;
                                    // The typed Enter confirms the dialog. No kind is chosen here,
                                    // and the chant goes in as a player's.
                                    test::Type(DialogControl(kIdEditId), L"77\r");
                                });
    Drop({chant});
    test::ProcessMessages();
    EXPECT_TRUE(opened);
    // With no loudness saved, a WAV file the game plays is copied as it is.
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_77.wav"), Corpus("tone44k.wav"));
}

TEST_F(ChantsTest, SeveralDroppedFilesInstallAsABatchOfTheChosenKind) {
    // A bare number names no kind, so this file makes the program ask; the answer turns 31.mp3
    // into fm_tm_31.wav.
    const fs::path first = music.Write("31.mp3", Corpus("mono-22k-mpeg2.mp3"));
    const fs::path second = music.Write("pl_5.wav", Corpus("tone44k.wav"));
    const fs::path bad = music.Write("32.mp3", "no sound here");
    const BoxAnswer team(KindAnswerId(ChantKind::Team));
    Drop({first, second, bad});
    test::ProcessMessages();
    ASSERT_TRUE(team.done());
    EXPECT_TRUE(fs::exists(Sounds() / "fm_tm_31.wav"));
    EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_5.wav")) << "a named kind keeps its kind";
    // The file without sound is skipped on its own and does not stop the other two.
    EXPECT_FALSE(fs::exists(Sounds() / "fm_tm_32.wav"));
    EXPECT_NE(List().find("\"FM_tm_31\""), std::string::npos);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.shown[0].text.starts_with("2 installed, 0 replaced, 1 skipped\n"))
        << messages.shown[0].text;
    EXPECT_TRUE(::IsWindowEnabled(Window()));
}

// With a loudness saved, dropped files go in levelled to it, as one chant through the ID dialog.
TEST_F(ChantsTest, DroppedFilesAreLevelledToTheSavedLoudness) {
    // The fixture has already started the program without a loudness. Settings are read at the
    // start, so it is stopped, given new ones and started again.
    Stop();
    WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") +
                  "\r\nPlaySample=0\r\nLoudness=-20\r\n");
    Start();
    // No box is expected. If one opened all the same, this would answer it, so the test would fail
    // at the check below rather than hang.
    const BoxAnswer kindAsked(KindAnswerId(ChantKind::Player));
    Drop({music.Write("pl_1.wav", test::ToneWav(2, 0.7)),
          music.Write("pl_2.wav", test::ToneWav(2, 0.05))});
    test::ProcessMessages();
    EXPECT_FALSE(kindAsked.done()) << "each file names its kind: no question about bare IDs";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.ends_with("\nLevelled to -20.0 LUFS on the way in"))
        << messages.shown[0].text;
    EXPECT_NEAR(MeasuredLufs(Sounds() / "fm_pl_1.wav"), -20.0, 0.5);
    EXPECT_NEAR(MeasuredLufs(Sounds() / "fm_pl_2.wav"), -20.0, 0.5);
}

TEST_F(ChantsTest, CancelledKindInstallsNothing) {
    // Both names are bare numbers, so the question has to come. Cancel drops the whole batch
    // before any file is touched, and without a report.
    const BoxAnswer cancel(IDCANCEL);
    Drop({music.Write("31.mp3", Corpus("mono-22k-mpeg2.mp3")),
          music.Write("32.wav", Corpus("tone44k.wav"))});
    test::ProcessMessages();
    ASSERT_TRUE(cancel.done());
    EXPECT_EQ(List(), test::kRealisticList);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace stadivox
