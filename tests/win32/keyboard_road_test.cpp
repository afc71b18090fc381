// The road of an installation walked with the user's own keys and clicks (SendInput): the system
// gives them to whichever window has the keyboard, so a keyboard left in a hidden window, a
// button that takes it, or a box that loses it shows here as a chant under the wrong ID.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"
#include "program_fixture.h"
#include "win32/chant_id_dialog.h"
#include "win32/message_box.h"

namespace stadivox {
namespace {

using namespace win32;
using test::Text;

// The fixture gives each test a game with a chant list and an empty sounds folder, a music folder,
// and settings that name that game. The helpers read the program through its windows and the files
// on disk, and the lambdas of the scripts call them again on each use, so they see the state of
// that moment.
class KeyboardRoad : public test::ProgramFixture {
protected:
    void SetUp() override {
        game.Write("FM 2009\\data\\match events\\match_sounds.cfg", test::kRealisticList);
        fs::create_directories(Sounds());
        // The three files hold the same real sound and differ only in name. Their first letters
        // differ too, so one typed letter is enough to pick a file in the list.
        for (const char* name : {"chant.wav", "other.wav", "third.wav"}) {
            music.Write(name, test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
        }
        music.Write("LOUD.WAV", "RIFF upper case");
        // Start reads these settings, so they are written before it. A test that needs another
        // game folder writes them again before it starts the program.
        WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n");
    }

    // Injected keys go to the focused control of the foreground window, so the main window is
    // brought to the front and the file list focused before a script types anything.
    void StartInTheMusicFolder() {
        Start();
        Main().folderList().MoveTo(music.path());
        ::SetForegroundWindow(Window());
        ::SetFocus(Files());
    }

    int Item(const std::string& name) const { return test::FindItem(Files(), name); }
    // A step that double-clicks a file of the list with the mouse.
    std::function<void()> DoubleClicking(std::string name) const {
        // The name is copied into the step and its index is looked up only when the step runs, so
        // the row is right even if the list was filled after the script was built.
        return [this, name] { test::DoubleClickItemWithMouse(Files(), Item(name)); };
    }
    HWND IdEdit() const { return DialogControl(kIdEditId); }
    bool DialogShown() const { return Dialog().IsShown(); }
    // A hidden dialog alone does not end the step: the action of the main window must be over as
    // well, otherwise the focus would be read and the next file opened in the middle of an
    // installation.
    bool DialogHidden() const { return !Dialog().IsShown() && !Main().IsActionRunning(); }
    std::string List() const {
        return test::ReadBytes(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    }
    fs::path Sounds() const { return game / "FM 2009\\data\\sounds"; }
    // The names come back in one string in name order, not in order of installation: IDs 77 and
    // then 5 give "fm_pl_5.wav fm_pl_77.wav".
    std::string ChantFiles() const { return test::ListFolder(Sounds()); }
    // The system's message box that is shown now, or null.
    HWND MessageBoxShown() const {
        // The ID dialog may be on the screen together with a message box, so it is passed over by
        // its handle.
        for (const HWND box : test::ShownDialogs()) {
            if (box != Dialog().hwnd()) {
                return box;
            }
        }
        return nullptr;
    }

    test::TempFolder game;
    test::TempFolder music;
};

TEST_F(KeyboardRoad, TwoChantsInARowLandUnderTheIdsTyped) {
    StartInTheMusicFolder();
    struct Seen {
        // The starting values all fail the checks below, so a step that never ran cannot pass for
        // a good one.
        std::string idAtOpening = "not opened";
        bool idHasTheKeyboard = false;
        bool listHasTheKeyboardAfter = false;
        bool mainWindowActiveAfter = false;
    } first, second;
    // Call this before any key is pressed: it must see the ID as the dialog opened with it, not
    // what the step types.
    const auto opened = [this](Seen& seen) {
        seen.idAtOpening = Text(IdEdit());
        seen.idHasTheKeyboard = ::GetFocus() == IdEdit();
    };
    const auto closed = [this](Seen& seen) {
        seen.listHasTheKeyboardAfter = ::GetFocus() == Files();
        seen.mainWindowActiveAfter = ::GetActiveWindow() == Window();
    };
    test::Script script;
    // The steps are chained here and walked in order by Run. A When step waits for its condition,
    // which is needed because injected input is handled later than the call that sends it.
    script.Then(DoubleClicking("chant.wav"))
        .When([&] { return DialogShown(); },
              [&] {
                  opened(first);
                  test::PressKeys(L"77\r");
              })
        .When([&] { return DialogHidden(); },
              [&] {
                  // The focus is read before the 9 is typed. If the hidden ID box still had the
                  // keyboard, the 9 would land there, and the next opening would show "9" and
                  // could turn the 5 into 95.
                  closed(first);
                  // Typed while looking for the next file.
                  test::PressKeys(L"9");
              })
        .After(300, [&] { test::DoubleClickItemWithMouse(Files(), Item("other.wav")); })
        .When([&] { return DialogShown(); },
              [&] {
                  opened(second);
                  test::PressKeys(L"5\r");
              })
        .When([&] { return DialogHidden(); }, [&] { closed(second); });
    // An ASSERT, because the values in first and second mean something only after every step has
    // run.
    ASSERT_TRUE(script.Run(20, Window())) << "the road was not walked to its end";

    for (const Seen* seen : {&first, &second}) {
        EXPECT_EQ(seen->idAtOpening, "");
        EXPECT_TRUE(seen->idHasTheKeyboard);
        EXPECT_TRUE(seen->listHasTheKeyboardAfter);
        EXPECT_TRUE(seen->mainWindowActiveAfter);
    }
    EXPECT_EQ(ChantFiles(), "fm_pl_5.wav fm_pl_77.wav");
    // The old text stays byte for byte and the new lines follow it in the order of installation,
    // 77 before 5, unlike the sorted file names above.
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_77\", 0, 1, 2, 0\r\n"
                          "SOUND_PLAYER_CHANT, \"FM_pl_5\", 0, 1, 2, 0\r\n");
}

// No mouse at all: Tab to the file list, a letter finds a file, Enter opens the dialog, digits and
// Enter install; twice in a row.
TEST_F(KeyboardRoad, KeyboardAloneInstallsTwoChantsInARow) {
    StartInTheMusicFolder();
    ::SetFocus(Control(kEnglishSwitchId));
    test::Script script;
    // Three tabs lead from the English switch to the file list. A control put between them in the
    // tab order changes this count, and the letter typed next would go to the wrong control.
    script.Then([] { test::PressKeys(L"\t\t\t"); })
        .After(200, [] { test::PressKeys(L"c\r"); })
        .When([&] { return DialogShown(); }, [] { test::PressKeys(L"77\r"); })
        .When([&] { return DialogHidden(); }, [] { test::PressKeys(L"o\r"); })
        .When([&] { return DialogShown(); }, [] { test::PressKeys(L"5\r"); })
        .When([&] { return DialogHidden(); }, [] {});
    ASSERT_TRUE(script.Run(20, Window()));
    EXPECT_EQ(ChantFiles(), "fm_pl_5.wav fm_pl_77.wav");
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_77\", 0, 1, 2, 0\r\n"
                          "SOUND_PLAYER_CHANT, \"FM_pl_5\", 0, 1, 2, 0\r\n");
}

// However the dialog closes, the keyboard goes back to the file list, and the next opening
// starts with an empty ID that has the keyboard.
struct CloseCase {
    const char* name;
    // The file opened first. The second opening uses third.wav in every case, so the two never
    // share a file.
    const char* file;
    const wchar_t* keys;  // typed into the dialog; empty: closed with its close box
    // Takes the chant list away before the program starts, so that the installation meets a game
    // without one.
    bool removeListFirst;
};

class KeyboardAfterClose : public KeyboardRoad, public testing::WithParamInterface<CloseCase> {};

TEST_P(KeyboardAfterClose, GoesBackToTheFileList) {
    const CloseCase& close = GetParam();
    if (close.removeListFirst) {
        fs::remove(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    }
    StartInTheMusicFolder();
    bool listHasTheKeyboard = false;
    std::string idAtNextOpening = "not opened";
    test::Script script;
    script.Then(DoubleClicking(close.file))
        .When([&] { return DialogShown(); },
              [&] {
                  // The keys are compared as a string, not as a pointer. The close command is
                  // posted, so this step returns before the dialog acts on it, just as it does
                  // with typed keys.
                  if (std::wstring(close.keys).empty()) {
                      ::PostMessageW(Dialog().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
                  } else {
                      test::PressKeys(close.keys);
                  }
              })
        .When([&] { return DialogHidden(); },
              [&] {
                  listHasTheKeyboard = ::GetFocus() == Files();
                  // These digits belong to the file list. Had the hidden ID box kept the keyboard,
                  // the next opening would show "42" instead of an empty ID.
                  test::PressKeys(L"42");
              })
        .After(300, [&] { test::DoubleClickItemWithMouse(Files(), Item("third.wav")); })
        .When([&] { return DialogShown(); },
              [&] {
                  idAtNextOpening = Text(IdEdit());
                  ::PostMessageW(Dialog().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
              })
        .When([&] { return DialogHidden(); }, [] {});
    ASSERT_TRUE(script.Run(20, Window()));
    EXPECT_TRUE(listHasTheKeyboard);
    EXPECT_EQ(idAtNextOpening, "");
}

// Three cases type 31 and Enter, with a plain file, an upper-case extension and no chant list. The
// empty key string of the last one takes the close box branch.
INSTANTIATE_TEST_SUITE_P(HoweverItCloses, KeyboardAfterClose,
                         testing::Values(CloseCase{"Installed", "chant.wav", L"31\r", false},
                                         CloseCase{"OtherExtension", "LOUD.WAV", L"31\r", false},
                                         CloseCase{"MissingList", "chant.wav", L"31\r", true},
                                         CloseCase{"CloseBoxAfterTyping", "chant.wav", L"", false}),
                         test::CaseName());

TEST_F(KeyboardRoad, TypingAfterAMessageStillReachesTheId) {
    StartInTheMusicFolder();
    test::Script script;
    // The first Enter meets an empty ID, and the message goes to the fixture's recorder, so no box
    // appears. The dialog must stay open with the keyboard in the ID, as 12 is typed without a
    // click.
    script.Then(DoubleClicking("chant.wav"))
        .When([&] { return DialogShown(); }, [] { test::PressKeys(L"\r"); })
        .After(300, [] { test::PressKeys(L"12\r"); })
        .When([&] { return DialogHidden(); }, [] {});
    ASSERT_TRUE(script.Run(20, Window()));
    ASSERT_EQ(messages.shown.size(), 1u) << "the empty ID was refused once";
    EXPECT_EQ(messages.shown[0].key, TextKey::IdMissing);
    EXPECT_EQ(ChantFiles(), "fm_pl_12.wav");
}

// The system's own box, closed with the keyboard: the keyboard goes back to where it was.
TEST_F(KeyboardRoad, KeyboardReturnsToTheIdAfterTheSystemsBox) {
    WindowsMessageBox systemBox;
    // The real box takes the place of the recorder before the start, so a message now opens a
    // window that takes the keyboard, which the recorder cannot do.
    messageService = &systemBox;
    StartInTheMusicFolder();
    bool boxOwnedByTheDialog = false;
    test::Script script;
    script.Then(DoubleClicking("chant.wav"))
        .When([&] { return DialogShown(); }, [] { test::PressKeys(L"\r"); })
        .When([&] { return MessageBoxShown() != nullptr; },
              [&] {
                  // The owner has to be read while the box is still up. Windows disables the owner
                  // of a message box and activates it again afterwards, so the wrong owner would
                  // send the keyboard to another window.
                  boxOwnedByTheDialog = ::GetWindow(MessageBoxShown(), GW_OWNER) == Dialog().hwnd();
                  test::PressKeys(L"\r");
              })
        .When([&] { return MessageBoxShown() == nullptr; }, [] { test::PressKeys(L"64\r"); })
        .When([&] { return DialogHidden(); }, [] {});
    ASSERT_TRUE(script.Run(20, Window()));
    EXPECT_TRUE(boxOwnedByTheDialog);
    // The 64 was typed without a click after the box closed, so this name proves that the ID had
    // the keyboard again.
    EXPECT_EQ(ChantFiles(), "fm_pl_64.wav");
}

TEST_F(KeyboardRoad, KeyboardReturnsToTheFileListAfterTheSystemsBox) {
    // This replaces the settings from SetUp with a game folder that does not exist. The double
    // click then brings up a message instead of the ID dialog, and the main window has to own it.
    WriteSettings("FMPath=" + Utf8FromPath(game / "no such game") + "\r\nPlaySample=0\r\n");
    WindowsMessageBox systemBox;
    messageService = &systemBox;
    StartInTheMusicFolder();
    bool boxOwnedByTheMainWindow = false;
    bool listHasTheKeyboard = false;
    test::Script script;
    script.Then(DoubleClicking("chant.wav"))
        .When([&] { return MessageBoxShown() != nullptr; },
              [&] {
                  boxOwnedByTheMainWindow = ::GetWindow(MessageBoxShown(), GW_OWNER) == Window();
                  test::PressKeys(L"\r");
              })
        .When([&] { return MessageBoxShown() == nullptr; },
              [&] { listHasTheKeyboard = ::GetFocus() == Files(); });
    ASSERT_TRUE(script.Run(20, Window()));
    EXPECT_TRUE(boxOwnedByTheMainWindow);
    EXPECT_TRUE(listHasTheKeyboard);
    EXPECT_EQ(::GetActiveWindow(), Window());
}

// Player or team chosen with the mouse, then Enter: the dialog's default button confirms.
TEST_F(KeyboardRoad, EnterAfterChoosingTheKindWithTheMouseInstalls) {
    StartInTheMusicFolder();
    test::Script script;
    script.Then(DoubleClicking("chant.wav"))
        .When([&] { return DialogShown(); },
              [&] {
                  // The click moves the keyboard away from the ID, so the Enter that follows is
                  // not typed in the box that holds 31. The next step waits until the switch is
                  // checked, or Enter could confirm while the player is still chosen.
                  test::PressKeys(L"31");
                  test::ClickWithMouse(DialogControl(kTeamSwitchId));
              })
        .When([&] { return test::IsChecked(DialogControl(kTeamSwitchId)); },
              [] { test::PressKeys(L"\r"); })
        .When([&] { return DialogHidden(); }, [] {});
    ASSERT_TRUE(script.Run(20, Window()));
    // The tm in place of pl shows that the switch was taken into account: the same ID for a player
    // gives fm_pl_31.wav.
    EXPECT_EQ(ChantFiles(), "fm_tm_31.wav");
}

// Enter and Space on a file do what a double click does: a chant without the mouse.
struct KeyCase {
    const char* name;
    const wchar_t* key;
};

class KeyOnAFile : public KeyboardRoad, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyOnAFile, OpensTheIdDialog) {
    StartInTheMusicFolder();
    test::Script script;
    // A single click only selects the file and gives the list the keyboard. The key under test has
    // to open the dialog by itself.
    script.Then([&] { test::ClickItemWithMouse(Files(), Item("other.wav")); })
        .After(300, [&] { test::PressKeys(GetParam().key); })
        .When([&] { return DialogShown(); }, [] { test::PressKeys(L"8\r"); })
        .When([&] { return DialogHidden(); }, [] {});
    ASSERT_TRUE(script.Run(20, Window()));
    EXPECT_EQ(ChantFiles(), "fm_pl_8.wav");
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_8.wav"), test::ReadBytes(music / "other.wav"));
}

INSTANTIATE_TEST_SUITE_P(EnterAndSpace, KeyOnAFile,
                         testing::Values(KeyCase{"Enter", L"\r"}, KeyCase{"Space", L" "}),
                         test::CaseName());

TEST_F(KeyboardRoad, DriveListDropsDownUnderAClickAndShowsEveryDrive) {
    StartInTheMusicFolder();
    // The drive selector is a ComboBoxEx, which wraps an ordinary combo box. The dropped state,
    // the item height and the list window are asked of that inner control.
    const HWND combo = reinterpret_cast<HWND>(
        ::SendMessageW(Main().driveCombo().hwnd(), CBEM_GETCOMBOCONTROL, 0, 0));
    ASSERT_NE(combo, nullptr);
    bool dropped = false;
    RECT list{};
    test::Script script;
    script.Then([&] { test::ClickWithMouse(combo); })
        .When([&] { return ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; },
              [&] {
                  dropped = true;
                  COMBOBOXINFO info{};
                  // GetComboBoxInfo fails unless the size is filled in first.
                  info.cbSize = sizeof info;
                  ::GetComboBoxInfo(combo, &info);
                  ::GetClientRect(info.hwndList, &list);
                  // Escape closes the list again, after its height has been taken.
                  test::PressKeys(L"\x1b");
              });
    EXPECT_TRUE(script.Run(5, Window())) << "the list never dropped down";
    EXPECT_TRUE(dropped);
    const auto drives = static_cast<int>(Main().driveCombo().roots().size());
    const auto itemHeight = static_cast<int>(::SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    // The open list must have room for all drives without scrolling: with 3 drives and rows of 16
    // pixels, at least 48. If it never dropped down, the rectangle is still zero and this fails
    // too.
    EXPECT_GE(list.bottom - list.top, drives * itemHeight) << drives << " drives";
}

// Folders under one letter, the one wanted not first among them, as in a home folder.
class FolderKeyboard : public KeyboardRoad {
protected:
    void StartInTheHome() {
        for (const char* name : {"Desktop", "Documents", "Downloads"}) {
            // Each folder holds one file with the folder's own name, so the file list tells which
            // folder was entered.
            home.Write(std::string(name) + "\\" + name + ".wav", "RIFF");
        }
        Start();
        Main().folderList().MoveTo(home.path());
        ::SetForegroundWindow(Window());
        ::SetFocus(Folders());
    }
    std::string Selected() const {
        return test::ItemText(Folders(),
                              static_cast<int>(::SendMessageW(Folders(), LB_GETCURSEL, 0, 0)));
    }
    std::string Folder(const char* name) const { return Utf8FromPath(home / name); }

    test::TempFolder home;
};

TEST_F(FolderKeyboard, DownThenEnterEntersTheSecondFolder) {
    StartInTheHome();
    std::string afterDown;
    std::string selectedAfterDown;
    test::Script script;
    // The arrow sign stands for the Down key. The selection starts on the entry of the home folder
    // itself, so the first press reaches Desktop and the second Documents.
    script.Then([] { test::PressKeys(L"\u2193\u2193"); })
        .After(300,
               [&] {
                   afterDown = CurrentFolder();
                   selectedAfterDown = Selected();
                   test::PressKeys(L"\r");
               })
        .When([&] { return CurrentFolder() == Folder("Documents"); }, [] {});
    EXPECT_TRUE(script.Run(10, Window())) << "the list is on " << CurrentFolder();
    EXPECT_EQ(afterDown, Utf8FromPath(home.path())) << "the arrow keys only select";
    EXPECT_EQ(selectedAfterDown, "Documents");
    EXPECT_EQ(ItemTexts(Files()), std::vector<std::string>{"Documents.wav"});
}

TEST_F(FolderKeyboard, TypingTheFirstLettersReachesAFolderBehindOthers) {
    StartInTheHome();
    std::string selectedWhileTyping;
    std::string folderWhileTyping;
    test::Script script;
    // All three folders match "d", two match "do" and only Downloads matches "dow", so the letters
    // have to be taken together as one word.
    script.Then([] { test::PressKeys(L"dow"); })
        .When([&] { return Selected() == "Downloads"; },
              [&] {
                  selectedWhileTyping = Selected();
                  // Read as soon as the selection is right. The list moves only after a pause in
                  // the typing, so it must still be in the home folder here.
                  folderWhileTyping = CurrentFolder();
              })
        // The pause after the typing moves the list.
        .When([&] { return CurrentFolder() == Folder("Downloads"); }, [] {});
    EXPECT_TRUE(script.Run(10, Window()))
        << "the list is on " << CurrentFolder() << ", " << Selected() << " selected";
    EXPECT_EQ(selectedWhileTyping, "Downloads");
    EXPECT_EQ(folderWhileTyping, Utf8FromPath(home.path())) << "typing only selects";
    EXPECT_EQ(ItemTexts(Files()), std::vector<std::string>{"Downloads.wav"});
}

TEST_F(KeyboardRoad, TabReachesTheBrowseButtonAndSpaceOpensTheDialog) {
    StartInTheMusicFolder();
    // One prepared answer stands in for the user's choice, so no real folder dialog opens.
    folderDialog.answers = {std::string("C:\\Games\\FM 2009")};
    ::SetFocus(Control(kGameFolderEditId));
    bool buttonHadTheKeyboard = false;
    test::Script script;
    script.Then([] { test::PressKeys(L"\t"); })
        .When([&] { return ::GetFocus() != Control(kGameFolderEditId); },
              [&] {
                  buttonHadTheKeyboard = ::GetFocus() == Control(kBrowseButtonId);
                  // Space on another button would open its menu and wait there.
                  if (buttonHadTheKeyboard) {
                      test::PressKeys(L" ");
                  }
              })
        .When([&] { return !folderDialog.starts.empty(); }, [] {});
    EXPECT_TRUE(script.Run(10, Window()));
    EXPECT_TRUE(buttonHadTheKeyboard);
    EXPECT_EQ(Text(Control(kGameFolderEditId)), "C:\\Games\\FM 2009");
}

TEST_F(KeyboardRoad, F5ShowsAFileCopiedIntoTheFolder) {
    StartInTheMusicFolder();
    test::Script script;
    script
        .Then([&] {
            // The file is written after the list was filled, so it can show up only when the
            // folder is read again.
            music.Write("added.wav", "RIFF");
            test::PressKeys(L"\u21bb");
        })
        .When([&] { return Item("added.wav") >= 0; }, [] {});
    EXPECT_TRUE(script.Run(5, Window())) << "the new file never showed";
}

}  // namespace
}  // namespace stadivox
