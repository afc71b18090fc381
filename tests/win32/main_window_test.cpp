// The main window of the Windows program: start-up from the settings and the registry, the
// language switch, the browsing controls and the game folder, and the end that saves settings.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/drives.h"
#include "app/window_texts.h"
#include "case_name.h"
#include "program_fixture.h"
#include "win32/dpi.h"
#include "win32/wide_text.h"

namespace stadivox {
namespace {

using namespace win32;
using test::ItemCount;
using test::ItemText;
using test::Text;
using MainWindowTest = test::ProgramFixture;
using Names = std::vector<std::string>;

// The games button lists every game found (here through the game's keys); the one chosen with
// the keyboard fills the game folder.
TEST_F(MainWindowTest, GamesButtonListsTheGamesFoundAndFillsTheFolder) {
    test::TempFolder game;
    fs::create_directories(game / "data");
    // The key is in place before the start, so the game folder is already filled in. The menu is
    // then checked by its items as well as by the choice made in it.
    keys.Add(kFullGameKey, game.path().wstring().c_str());
    Start();
    EXPECT_EQ(Text(Control(kGamesButtonId)), "Games found...");
    std::vector<std::string> listed;
    // This must exist before the click below: the menu runs its own message loop, and BM_CLICK
    // does not return until the menu closes. The class name is the one Windows gives its menu
    // windows, so finding it means that the menu is up.
    const test::WhenReady choose(
        [] { return ::FindWindowW(L"#32768", nullptr) != nullptr; },
        [&] {
            const HWND shown = ::FindWindowW(L"#32768", nullptr);
            // The menu window hands over its menu handle, and the texts are copied while it is
            // still open, since neither has to outlive the choice.
            const auto menu = reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0));
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
                wchar_t text[512] = {};
                ::GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
                listed.push_back(win32::Utf8(text));
            }
            // No item is selected when the menu opens, so Down goes to the first one and Enter
            // chooses it.
            test::PressKeys(L"\u2193\r");
        });
    ::SetForegroundWindow(Window());
    ::SendMessageW(Control(kGamesButtonId), BM_CLICK, 0, 0);
    // Anything the choice left in the queue is handled before the game folder is read.
    test::ProcessMessages();
    const std::string folder = Utf8FromPath(game.path());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], folder + "  (registry, full)");
    EXPECT_EQ(GameFolder(), folder);
}

TEST_F(MainWindowTest, StartsWithItsDesignedStatesWithoutSettings) {
    // Both keys are present, so the folder shown also tells which of them goes first.
    keys.Add(kFullGameKey, L"C:\\Games\\Full");
    keys.Add(kDemoKey, L"D:\\Игры\\FM 2009");
    Start();
    EXPECT_EQ(CurrentFolder(), "C:\\");
    EXPECT_TRUE(test::IsChecked(Control(kPlayOnClickId)));
    EXPECT_TRUE(test::IsChecked(Control(kEnglishSwitchId)));
    EXPECT_FALSE(test::IsChecked(Control(kRussianSwitchId)));
    EXPECT_EQ(GameFolder(), "D:\\Игры\\FM 2009") << "the demo's key first";
    EXPECT_EQ(PathLabel(), "Path to FM 2009");
    EXPECT_EQ(Text(Window()), kMainWindowCaption);
    EXPECT_EQ(Text(Control(kRussianSwitchId)), kRussianSwitchText);
    EXPECT_EQ(::GetFocus(), Control(kEnglishSwitchId)) << "the first tab stop";
    EXPECT_TRUE(messages.shown.empty());
}

// The designed geometry, in pixels at 96 DPI, scaled to the window's DPI.
TEST_F(MainWindowTest, HasItsDesignedGeometry) {
    Start();
    // The expected sizes go through the same Scale as the window's DPI, so the test holds on a
    // scaled screen as well: 656 stays 656 at 96 DPI and is 984 at 144.
    const UINT dpi = DpiOf(Window());
    RECT client{};
    ::GetClientRect(Window(), &client);
    EXPECT_EQ(client.right, Scale(656, dpi));
    EXPECT_EQ(client.bottom, Scale(556, dpi)) << "the designed 522 and two rows under them";
    RECT window{};
    ::GetWindowRect(Window(), &window);
    // The designed position holds only where the screen has room for it. On one 800 pixels wide,
    // 223 + 656 = 879 would run over the edge, and the window is moved.
    EXPECT_EQ(window.left, Scale(223, dpi));
    EXPECT_EQ(window.top, Scale(117, dpi));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(Window(), GWL_STYLE));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u) << "fixed size";
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);

    // Gives the place of a control in the client area of the main window, the space the design is
    // measured in. GetWindowRect answers in screen coordinates, and the two points mapped are the
    // corners of the rectangle.
    const auto placed = [&](HWND control) {
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, Window(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT files = placed(Files());
    // The list ends at 256 + 393 = 649, the same right edge that the chants button and the status
    // line are checked for below.
    EXPECT_EQ(files.left, Scale(256, dpi));
    EXPECT_EQ(files.top, Scale(21, dpi));
    EXPECT_EQ(files.right - files.left, Scale(393, dpi));
    EXPECT_EQ(files.bottom - files.top, Scale(449, dpi));
    const RECT edit = placed(Control(kGameFolderEditId));
    const RECT browse = placed(Control(kBrowseButtonId));
    EXPECT_EQ(edit.left, Scale(8, dpi));
    EXPECT_EQ(edit.top, Scale(493, dpi));
    // The edit starts at 8, and 8 + 561 = 569. With its 25 pixels the button covers 544 to 569,
    // inside the span of the edit.
    EXPECT_EQ(browse.right, Scale(569, dpi)) << "the browse button ends the edit's 561 pixels";
    EXPECT_EQ(browse.right - browse.left, Scale(25, dpi));
    const RECT chants = placed(Control(kChantsButtonId));
    // This leaves 5 pixels after the browse button and makes the chants button 649 - 574 = 75
    // pixels wide.
    EXPECT_EQ(chants.left, Scale(574, dpi)) << "the chants button ends the game folder's row";
    EXPECT_EQ(chants.top, edit.top);
    EXPECT_EQ(chants.right, Scale(649, dpi));
    EXPECT_EQ(chants.bottom - chants.top, Scale(21, dpi));
    EXPECT_LE(browse.bottom, client.bottom) << "the bottom row is inside the window";
    const RECT status = placed(Control(kStatusLineId));
    EXPECT_EQ(status.left, Scale(8, dpi));
    // The rows below the game folder are checked by their order, not by exact places: the edit,
    // then the hint, then the status line, all inside the client area.
    EXPECT_GT(status.top, edit.bottom) << "under the game folder";
    EXPECT_EQ(status.right, Scale(649, dpi));
    EXPECT_LE(status.bottom, client.bottom);
    const RECT hint = placed(Control(kNoGameHintId));
    EXPECT_GT(hint.top, edit.bottom);
    EXPECT_LE(hint.bottom, status.top) << "the hint and the status line, one row each";
}

// With no game anywhere, the fallback stays in the game folder with a hint under it that names
// the games button; a game chosen there takes the hint away.
TEST_F(MainWindowTest, NoGameFoundIsHintedBesideTheFallback) {
    // Neither settings nor registry keys are set up here, so every source of a game folder comes
    // up empty.
    Start();
    EXPECT_EQ(GameFolder(), "c:\\");
    const HWND hint = Control(kNoGameHintId);
    EXPECT_TRUE(::IsWindowVisible(hint));
    EXPECT_EQ(Text(hint), "No game found: look again with Games found...");
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(Control(kGamesButtonId), GWL_STYLE));
    EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON)) << "a button, not a label";

    test::TempFolder game;
    fs::create_directories(game / "data");
    // The key is added while the program is running, so the menu can offer this game only if the
    // button looks for games again when it is clicked.
    keys.Add(kFullGameKey, game.path().wstring().c_str());
    const test::WhenReady choose([] { return ::FindWindowW(L"#32768", nullptr) != nullptr; },
                                 [] { test::PressKeys(L"\u2193\r"); });
    ::SetForegroundWindow(Window());
    ::SendMessageW(Control(kGamesButtonId), BM_CLICK, 0, 0);
    test::ProcessMessages();
    EXPECT_EQ(GameFolder(), Utf8FromPath(game.path()));
    EXPECT_FALSE(::IsWindowVisible(hint));
}

// Run on a screen of 1280 x 1024 and, by windows_small_screen_tests, of 800 x 600: a window of the
// designed size at the designed position would hang off the smaller one.
TEST_F(MainWindowTest, OpensWholeOnItsMonitor) {
    Start();
    RECT window{};
    ::GetWindowRect(Window(), &window);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(
        ::GetMonitorInfoW(::MonitorFromWindow(Window(), MONITOR_DEFAULTTONEAREST), &monitor));
    // The work area leaves out the taskbar, so a window that lies partly under it fails as well.
    const RECT& area = monitor.rcWork;
    EXPECT_GE(window.left, area.left);
    EXPECT_GE(window.top, area.top);
    EXPECT_LE(window.right, area.right) << "screen " << area.right << " x " << area.bottom;
    EXPECT_LE(window.bottom, area.bottom) << "screen " << area.right << " x " << area.bottom;
}

// At any other DPI every designed size grows by the same factor, and the frame is the system's.
TEST(Dpi, DesignedSizesScaleWithTheDpi) {
    // The factor is the DPI over 96: 656 x 144 / 96 = 984 and 522 x 192 / 96 = 1044.
    EXPECT_EQ(Scale(656, 96), 656);
    EXPECT_EQ(Scale(656, 144), 984);
    EXPECT_EQ(Scale(522, 192), 1044);
    constexpr DWORD kFixed = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    const SIZE at96 = OuterSize(656, 522, kFixed, 0, 96);
    const SIZE at144 = OuterSize(656, 522, kFixed, 0, 144);
    // The thickness of the frame depends on the system, so only a lower bound is checked: the
    // outer size must be larger than the client size scaled by 1.5, which is 984 x 783 at 144 DPI.
    EXPECT_GT(at96.cx, 656);
    EXPECT_GT(at96.cy, 522);
    EXPECT_GT(at144.cx, 984);
    EXPECT_GT(at144.cy, 783);
}

// The designed position is scaled with the DPI; the window opens whole within the monitor's work
// area all the same.
TEST(Dpi, WindowOpensWholeWithinTheWorkArea) {
    struct Case {
        POINT position;
        SIZE size;
        RECT area;
        POINT expected;
    };
    // A window that would pass the right or bottom edge moves back just far enough: 1280 - 996 =
    // 284 and 994 - 826 = 168. One larger than the area starts at its top left corner, so the
    // caption stays in reach. Negative coordinates are valid on a monitor to the left: -1500 + 996
    // = -504 is still inside and stays, while -500 + 996 = 496 passes the right edge at 0 and
    // becomes 0 - 996 = -996.
    const Case cases[] = {
        {{223, 117}, {662, 550}, {0, 0, 1280, 994}, {223, 117}},       // fits as designed
        {{334, 175}, {996, 826}, {0, 0, 1280, 994}, {284, 168}},       // 150 % on 1280 x 1024
        {{334, 175}, {1400, 1100}, {0, 0, 1280, 994}, {0, 0}},         // larger than the area
        {{-1500, 40}, {996, 826}, {-1920, 30, 0, 1080}, {-1500, 40}},  // a monitor to the left
        {{-500, 40}, {996, 826}, {-1920, 30, 0, 1080}, {-996, 40}},
    };
    for (const Case& c : cases) {
        const POINT placed = PositionWithin(c.position, c.size, c.area);
        EXPECT_EQ(placed.x, c.expected.x) << c.position.x << "," << c.position.y;
        EXPECT_EQ(placed.y, c.expected.y) << c.position.x << "," << c.position.y;
    }
}

struct LanguageFlagsCase {
    const char* name;
    // The whole text of settings.ini for the case; an empty string still writes the file, only
    // without any keys.
    const char* flags;
    bool englishChecked;
    bool russianChecked;
    const char* label;
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter, instead
// of dumping the bytes of the struct.
void PrintTo(const LanguageFlagsCase& c, std::ostream* out) {
    *out << c.name;
}

class LanguageFlagsTest : public test::ProgramFixture,
                          public testing::WithParamInterface<LanguageFlagsCase> {};

TEST_P(LanguageFlagsTest, SettingsChooseTheLanguage) {
    const LanguageFlagsCase& c = GetParam();
    WriteSettings(c.flags);
    Start();
    EXPECT_EQ(test::IsChecked(Control(kEnglishSwitchId)), c.englishChecked);
    EXPECT_EQ(test::IsChecked(Control(kRussianSwitchId)), c.russianChecked);
    EXPECT_EQ(PathLabel(), c.label);
    // The settings are written when the program ends, so the file is read only after this.
    EXPECT_EQ(CloseAndRunToTheEnd(), 0);
    // The end writes back what the switches show.
    const std::string saved = test::ReadBytes(program / "settings.ini");
    EXPECT_NE(saved.find(std::string("English=") + (c.englishChecked ? "1" : "0")),
              std::string::npos);
    EXPECT_NE(saved.find(std::string("Russian=") + (c.russianChecked ? "1" : "0")),
              std::string::npos);
}

// Russian wins when both flags are set. With neither set no switch is checked, yet the texts are
// Russian. A missing flag or a word in place of a number takes the default, English on and Russian
// off, so "English=no" still gives English.
INSTANTIATE_TEST_SUITE_P(
    Flags, LanguageFlagsTest,
    testing::Values(
        LanguageFlagsCase{"EnglishOnly", "English=1\r\nRussian=0\r\n", true, false,
                          "Path to FM 2009"},
        LanguageFlagsCase{"RussianOnly", "English=0\r\nRussian=1\r\n", false, true,
                          "Путь к ФМ 2009"},
        LanguageFlagsCase{"Both", "English=1\r\nRussian=1\r\n", false, true, "Путь к ФМ 2009"},
        LanguageFlagsCase{"Neither", "English=0\r\nRussian=0\r\n", false, false, "Путь к ФМ 2009"},
        LanguageFlagsCase{"MissingFlagsTakeDefaults", "", true, false, "Path to FM 2009"},
        LanguageFlagsCase{"WordsTakeDefaults", "English=no\r\nRussian=yes\r\n", true, false,
                          "Path to FM 2009"}),
    test::CaseName());

struct GameFolderCase {
    const char* name;
    const char* settings;     // null: no settings file
    const wchar_t* demoPath;  // null: no demo key
    // Tells a key without a path from no key at all. With demoPath null, true means that there is
    // no demo key, and false means that the key exists but holds no path.
    bool demoHasPath;
    const wchar_t* fullGamePath;  // null: no key of the full game
    const char* shown;
};

void PrintTo(const GameFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class GameFolderTest : public test::ProgramFixture,
                       public testing::WithParamInterface<GameFolderCase> {};

TEST_P(GameFolderTest, SettingsThenTheDemoThenTheFullGameThenDriveC) {
    const GameFolderCase& c = GetParam();
    if (c.settings != nullptr) {
        WriteSettings(c.settings);
    }
    // Adds the demo key for a path or for a key that has none. In "NoKeysGiveDriveC" the path is
    // null and demoHasPath is true, so both halves are false and no key is added.
    if (c.demoPath != nullptr || !c.demoHasPath) {
        keys.Add(kDemoKey, c.demoHasPath ? c.demoPath : nullptr);
    }
    if (c.fullGamePath != nullptr) {
        keys.Add(kFullGameKey, c.fullGamePath);
    }
    Start();
    EXPECT_EQ(GameFolder(), c.shown);
}

// A settings file without FMPath shows a fixed text and does not turn to the registry, but an
// empty FMPath does. A demo key without a path still counts as the demo: the folder stays empty
// although the full game has a key.
INSTANTIATE_TEST_SUITE_P(
    Sources, GameFolderTest,
    testing::Values(GameFolderCase{"SavedFolder", "FMPath=E:\\Игры\\FM\r\n", L"C:\\Demo", true,
                                   nullptr, "E:\\Игры\\FM"},
                    GameFolderCase{"MissingKeyKeepsItsText", "PlaySample=1\r\n", L"C:\\Demo", true,
                                   nullptr, "Not found FM Patch"},
                    GameFolderCase{"EmptySavedFolderAsksTheRegistry", "FMPath=\r\n", L"C:\\Demo",
                                   true, L"C:\\Full", "C:\\Demo"},
                    GameFolderCase{"FullGameWithoutDemo", nullptr, nullptr, true, L"C:\\Full",
                                   "C:\\Full"},
                    GameFolderCase{"DemoKeyWithoutPath", nullptr, nullptr, false, L"C:\\Full", ""},
                    GameFolderCase{"NoKeysGiveDriveC", nullptr, nullptr, true, nullptr, "c:\\"}),
    test::CaseName());

TEST_F(MainWindowTest, SavedFolderFollowsTheRulesForAFolder) {
    // The Cyrillic name also checks that the path survives the way through the settings file and
    // back.
    const fs::path music = program / "Музыка";
    fs::create_directories(music);
    WriteSettings("DefaultDir=" + Utf8FromPath(music) + "\r\n");
    Start();
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(music));
    // Moving the folder list changes the current folder of the process too, so a relative path or
    // the current drive follows what the list shows.
    EXPECT_EQ(Utf8FromPath(fs::current_path()), Utf8FromPath(music));
    // The program is stopped before the settings change, as it reads them at the start and writes
    // its own at the end.
    Stop();

    WriteSettings("DefaultDir=relative\\folder\r\n");
    Start();
    EXPECT_EQ(CurrentFolder(), "C:\\");
    Stop();

    // A folder that is gone: the process's current folder, which is the starting one.
    WriteSettings("DefaultDir=" + Utf8FromPath(program / "gone") + "\r\n");
    Start();
    EXPECT_EQ(CurrentFolder(), "C:\\");
    Stop();
    // The end saved the folder that was shown, so the one that is gone does not stay in the
    // settings.
    EXPECT_NE(test::ReadBytes(program / "settings.ini").find("DefaultDir=C:\\\r\n"),
              std::string::npos);
}

// Closed as a user closes it, the program ends its loop with 0 and saves what it shows.
TEST_F(MainWindowTest, SettingsRoundTrip) {
    Start();
    Main().folderList().MoveTo(program.path());
    test::SetText(Control(kGameFolderEditId), "D:\\Games\\FM 2009");
    // Playing is on by default, so one click turns it off and PlaySample=0 is expected below.
    test::Click(Control(kPlayOnClickId));
    test::Click(Control(kRussianSwitchId));
    EXPECT_EQ(CloseAndRunToTheEnd(), 0);
    const std::string saved = test::ReadBytes(program / "settings.ini");
    EXPECT_NE(saved.find("DefaultDir=" + Utf8FromPath(program.path()) + "\r\n"), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("FMPath=D:\\Games\\FM 2009\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PlaySample=0\r\n"), std::string::npos) << saved;

    // A second start reads the file just written, so both directions are checked against the same
    // values.
    Start();
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(program.path()));
    EXPECT_EQ(GameFolder(), "D:\\Games\\FM 2009");
    EXPECT_FALSE(test::IsChecked(Control(kPlayOnClickId)));
    EXPECT_TRUE(test::IsChecked(Control(kRussianSwitchId)));
    EXPECT_EQ(PathLabel(), "Путь к ФМ 2009");
}

// Windows ends the program at the end of a session without a close: the settings are saved
// before it does.
TEST_F(MainWindowTest, EndOfTheSessionSavesTheSettings) {
    Start();
    // An edit made after the start is what must reach the file. Windows asks first with
    // WM_QUERYENDSESSION; WM_ENDSESSION with TRUE then says that the session really ends, and no
    // further message may follow.
    test::SetText(Control(kGameFolderEditId), "D:\\FM");
    ::SendMessageW(Window(), WM_QUERYENDSESSION, 0, 0);
    ::SendMessageW(Window(), WM_ENDSESSION, TRUE, 0);
    EXPECT_NE(test::ReadBytes(program / "settings.ini").find("FMPath=D:\\FM\r\n"),
              std::string::npos);
}

TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreReportedAtTheEnd) {
    // A folder where the file should be: it cannot be replaced.
    fs::create_directories(program / "settings.ini");
    Start();
    // The failed save is told to the user but does not keep the program open or change its exit
    // code.
    EXPECT_EQ(CloseAndRunToTheEnd(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Unable to write to " + Utf8FromPath(program / "settings.ini") + ".");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].caption, "Stadivox");
}

TEST_F(MainWindowTest, FileListShowsTheFolderAudioFilesOnly) {
    test::TempFolder music;
    // The names try the filter from several sides: mixed case passes, while a longer extension, a
    // bare "mp3" without a dot and a file in a subfolder do not.
    for (const char* name : {"b.mp3", "A.WAV", "c.Mp3", "x.mp3x", "notes.txt", "mp3", "Гимн.wav",
                             "sub\\d.mp3", "hidden.mp3", "system.wav", "both.mp3"}) {
        music.Write(name, "x");
    }
    // A folder whose name looks like a sound belongs in the folder list, not among the files.
    fs::create_directories(music / "folder.mp3");
    // As Windows marks them: only a file that is both hidden and system is left out.
    ::SetFileAttributesW((music / "hidden.mp3").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW((music / "system.wav").c_str(), FILE_ATTRIBUTE_SYSTEM);
    ::SetFileAttributesW((music / "both.mp3").c_str(),
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    Start();
    Main().folderList().MoveTo(music.path());
    // The order ignores case, so A.WAV stands before b.mp3, and the Cyrillic name comes after the
    // Latin ones.
    EXPECT_EQ(ItemTexts(Files()),
              (Names{"A.WAV", "b.mp3", "c.Mp3", "hidden.mp3", "system.wav", "Гимн.wav"}));
    EXPECT_EQ(::SendMessageW(Files(), LB_GETCURSEL, 0, 0), LB_ERR) << "nothing selected";
    // With no row selected the path is empty, so a caller has to check for that before using it as
    // a file.
    EXPECT_EQ(Main().fileList().SelectedFilePath(), "");
    test::ClickItem(Files(), 0);
    EXPECT_EQ(Main().fileList().SelectedFilePath(), Utf8FromPath(music / "A.WAV"))
        << "the name's own case";

    const Names folders = ItemTexts(Folders());
    EXPECT_NE(std::find(folders.begin(), folders.end(), "folder.mp3"), folders.end());
    EXPECT_NE(std::find(folders.begin(), folders.end(), "sub"), folders.end());
    for (const char* name : {"both.mp3", "hidden.mp3", "system.wav"}) {
        ::SetFileAttributesW((music / name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(MainWindowTest, MovingThroughTheFolderList) {
    test::TempFolder music;
    music.Write("sub\\inner.mp3", "x");
    fs::create_directories(music / "alpha");
    Start();
    Main().folderList().MoveTo(music.path());
    const std::string top = CurrentFolder();

    // One click is enough to enter a folder. The file list, the current folder of the process and
    // the drive selector all have to follow.
    test::ClickItem(Folders(), test::FindItem(Folders(), "sub"));
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(music / "sub"));
    EXPECT_EQ(ItemTexts(Files()), Names{"inner.mp3"});
    EXPECT_EQ(Utf8FromPath(fs::current_path()), Utf8FromPath(music / "sub"));
    EXPECT_EQ(Main().driveCombo().shownIndex(),
              static_cast<int>(*DriveOf(CurrentFolder(), Main().driveCombo().roots())));

    // The arrow key up selects the parent entry; Enter moves there.
    ::SetFocus(Folders());
    // Keys are posted to the queue, so nothing happens until the messages are processed. The check
    // after this one shows that an arrow only moves the selection.
    test::PostKey(Folders(), VK_UP);
    test::ProcessMessages();
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(music / "sub"));
    test::PostKey(Folders(), VK_RETURN);
    test::ProcessMessages();
    EXPECT_EQ(CurrentFolder(), top);

    // Typing a folder's first letter finds it, and the pause after the typing moves there.
    test::Type(Folders(), L"a");
    // The selection follows the letter at once, but the move waits for a pause, so the two are
    // checked apart.
    EXPECT_EQ(
        test::ItemText(Folders(), static_cast<int>(::SendMessageW(Folders(), LB_GETCURSEL, 0, 0))),
        "alpha");
    // Waits in steps of 50 ms and stops as soon as the list has moved. The limit of 5000 ms allows
    // 100 steps, so a slow machine does not fail the test.
    for (int waited = 0; waited < 5000 && CurrentFolder() != Utf8FromPath(music / "alpha");
         waited += 50) {
        test::Wait(50);
    }
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(music / "alpha"));

    // A folder that is gone by the time it is chosen leaves everything where it was.
    Main().folderList().MoveTo(music.path());
    // The list was moved out of "sub" first, because Windows does not remove the current folder of
    // a process. The entry is still in the list, so it can be clicked although the folder is gone.
    fs::remove_all(music / "sub");
    test::ClickItem(Folders(), test::FindItem(Folders(), "sub"));
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(music.path()));
    // The selection goes back to the entry of the current folder, so the list does not point at a
    // place it could not enter.
    EXPECT_EQ(
        test::ItemText(Folders(), static_cast<int>(::SendMessageW(Folders(), LB_GETCURSEL, 0, 0))),
        Utf8FromPath(music.path().filename()));
}

TEST_F(MainWindowTest, DriveSelectorListsTheDrivesWithIcons) {
    Start();
    const HWND drives = Control(kDriveComboId);
    const std::vector<std::string>& roots = Main().driveCombo().roots();
    // An ASSERT, since front() must not be called on an empty list.
    ASSERT_GE(roots.size(), 2u) << "Wine has C: and Z:";
    EXPECT_EQ(roots.front(), "C:\\");
    for (int i = 0; i < static_cast<int>(roots.size()); ++i) {
        wchar_t text[16] = {};
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE;
        item.iItem = i;
        item.pszText = text;
        // The size is counted in characters, not bytes, and matches the buffer above.
        item.cchTextMax = 16;
        ASSERT_TRUE(::SendMessageW(drives, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(Utf8(text), roots[static_cast<std::size_t>(i)]);
        EXPECT_GE(item.iImage, 0) << "the shell's icon for " << roots[static_cast<std::size_t>(i)];
    }

    // Choosing Z: moves the folder list there, and the selector shows it.
    const auto z = std::find(roots.begin(), roots.end(), "Z:\\");
    ASSERT_NE(z, roots.end());
    // CB_SETCURSEL sends no notification of its own, so the test sends the main window the
    // CBN_SELENDOK that follows a user's choice.
    const auto index = static_cast<WPARAM>(z - roots.begin());
    ::SendMessageW(drives, CB_SETCURSEL, index, 0);
    ::SendMessageW(Window(), WM_COMMAND, MAKEWPARAM(kDriveComboId, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(drives));
    EXPECT_EQ(CurrentFolder(), "Z:\\");
    EXPECT_EQ(Main().driveCombo().shownIndex(), static_cast<int>(index));

    // A drive that cannot be entered leaves everything where it was.
    Main().folderList().MoveTo(program.path());
    // The handler is called with a root directly, so the drive need not be among the items of the
    // selector.
    Main().driveCombo().onDriveChosen("Q:\\");
    EXPECT_EQ(CurrentFolder(), Utf8FromPath(program.path()));
}

TEST_F(MainWindowTest, BrowseButtonSetsTheGameFolder) {
    WriteSettings("FMPath=" + Utf8FromPath(program.path()) + "\r\n");
    Start();
    // One answer for each click, in order; nullopt is a dialog that was cancelled.
    folderDialog.answers = {std::nullopt, std::string("D:\\Games\\FM 2009"), std::nullopt};
    const HWND browse = Control(kBrowseButtonId);
    ::SendMessageW(browse, BM_CLICK, 0, 0);
    EXPECT_EQ(GameFolder(), Utf8FromPath(program.path())) << "Cancel keeps the text";
    ::SendMessageW(browse, BM_CLICK, 0, 0);
    EXPECT_EQ(GameFolder(), "D:\\Games\\FM 2009");
    // Puts the current folder on the drive of the program folder, which decides where the third
    // dialog starts.
    Main().folderList().MoveTo(program.path());
    ::SendMessageW(browse, BM_CLICK, 0, 0);
    ASSERT_EQ(folderDialog.starts.size(), 3u);
    EXPECT_EQ(folderDialog.starts[0], Utf8FromPath(program.path()));
    EXPECT_EQ(folderDialog.starts[1], Utf8FromPath(program.path()));
    // The second answer left D:\Games\FM 2009 in the edit, a folder that is not there, so the
    // third dialog falls back to the root of the current drive.
    EXPECT_EQ(folderDialog.starts[2], Utf8FromPath(program.path().root_path()))
        << "a folder that does not exist starts at the current drive's root";
}

TEST_F(MainWindowTest, GameFolderEditKeepsTheFirstLineOfWhatIsPasted) {
    Start();
    const HWND edit = Control(kGameFolderEditId);
    // A bare line feed, a Windows line end and a whole second line must all give the same folder.
    for (const wchar_t* ending : {L"\n", L"\r\n", L"\r\nsecond line\r\n"}) {
        test::SetText(edit, "");
        test::SetClipboardText(std::wstring(L"D:\\Games\\FM 2009") + ending);
        ::SendMessageW(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(GameFolder(), "D:\\Games\\FM 2009") << Utf8(ending).size();
    }
    // The caret is put at 3, right after "D:\". Pasting "Games\" there without its line end joins
    // up with "FM" to D:\Games\FM.
    test::SetText(edit, "D:\\FM");
    ::SendMessageW(edit, EM_SETSEL, 3, 3);
    test::SetClipboardText(L"Games\\\r\n");
    ::SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(GameFolder(), "D:\\Games\\FM") << "pasted in the middle, the rest stays";
    // Text that is set instead of pasted loses its line end as well.
    test::SetText(edit, "D:\\Games\\FM 2009\r\n");
    EXPECT_EQ(GameFolder(), "D:\\Games\\FM 2009");
}

// As in any Windows list box, the right button neither selects nor double-clicks; each click
// asks for the file's menu (which the cut and fade tests choose from), closed here unchosen.
TEST_F(MainWindowTest, RightButtonDoesNothingInTheFileList) {
    test::TempFolder music;
    music.Write("a.wav", "RIFF");
    Start();
    Main().folderList().MoveTo(music.path());
    // Every menu that shows is closed unchosen, by a thread timer: the menu runs its own loop.
    const UINT_PTR closeMenus = ::SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) {
        const HWND menu = ::FindWindowW(L"#32768", nullptr);
        if (menu != nullptr && ::IsWindowVisible(menu)) {
            ::EndMenu();
        }
    });
    test::RightClickItem(Files(), 0);
    ::KillTimer(nullptr, closeMenus);
    EXPECT_EQ(::SendMessageW(Files(), LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_FALSE(Dialog().IsShown());
    EXPECT_TRUE(messages.shown.empty());
    // A left click still selects, so the closed menu has not left the list unusable.
    test::ClickItem(Files(), 0);
    EXPECT_EQ(Main().fileList().SelectedFilePath(), Utf8FromPath(music / "a.wav"));
}

TEST_F(MainWindowTest, LanguageSwitchesLoadOnlyOnARealChange) {
    Start();
    // The file changes after the start, so the label shows "Changed" only if the language is
    // loaded again.
    program.Write("english.lng", "[Lang]\r\nPathFM=Changed\r\n");
    test::Click(Control(kEnglishSwitchId));
    EXPECT_EQ(PathLabel(), "Path to FM 2009") << "the checked switch does not reload";
    test::Click(Control(kRussianSwitchId));
    EXPECT_EQ(PathLabel(), "Путь к ФМ 2009");
    EXPECT_FALSE(test::IsChecked(Control(kEnglishSwitchId)));
    // Coming back to English is a real change, so the new file is read now.
    test::Click(Control(kEnglishSwitchId));
    EXPECT_EQ(PathLabel(), "Changed");
    // The new file has only PathFM. The default for any other text is Russian, even with English
    // chosen, so the two languages mix here.
    EXPECT_EQ(Text(Control(kPlayOnClickId)), "Проигрывать сэмплы")
        << "a missing key takes the default";
}

TEST_F(MainWindowTest, CreditLabelTypesItsCaption) {
    Start();
    const HWND credit = Control(kCreditLabelId);
    // The typing may have begun by the time the label is read, so one character is allowed.
    EXPECT_LE(Text(credit).size(), 1u) << "empty when first shown";
    EXPECT_TRUE(Main().creditLabel().IsRunning());
    test::Wait(1100);
    const std::string typed = Text(credit);
    // After 1.1 seconds there must be several characters but not yet the whole caption. The bounds
    // are wide because timers are not exact, and the check after them makes sure that what is
    // shown is the beginning of the text.
    EXPECT_GE(typed.size(), 3u);
    EXPECT_LT(typed.size(), std::string(kCreditText).size());
    EXPECT_TRUE(std::string(kCreditText).starts_with(typed)) << typed;
}

}  // namespace
}  // namespace stadivox
