#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "case_name.h"
#include "fake_home.h"
#include "gui/typing_label.h"
#include "program_fixture.h"
#include "scoped_environment.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

using namespace qt;

using MainWindowTest = test::ProgramFixture;

// Builds one key of a registry file as text. The file format doubles its backslashes, so four in
// the source become two in the file and stand for one. The path is inserted as it comes and must
// already be doubled: "C:\\\\FM" in a test means C:\FM. The closing blank line lets several keys
// be joined with +.
std::string WineKey(const std::string& name, const std::string& path) {
    return "[Software\\\\Wow6432Node\\\\Sports Interactive Ltd\\\\Installs\\\\" + name +
           "] 1797322413\n\"Path\"=\"" + path + "\"\n\n";
}

// The games button lists every game found in the player's home; the one chosen fills the game
// folder. With none found, the list says so.
TEST_F(MainWindowTest, GamesButtonListsTheGamesFoundAndFillsTheFolder) {
    test::TempFolder home;
    const test::FakeHome fake(home.path());
    const fs::path winePrefix =
        fake.Prefix(".wine", {{GameEdition::Full, "Games/FM 2009", true, true}});
    test::ScopedEnvironment environment;
    environment.Set("HOME", Utf8FromPath(home.path()));
    // These variables can also steer where a Wine prefix or user data is looked for, so values
    // from the tester's own session are removed and only the temporary home counts.
    for (const char* name : {"WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        environment.Set(name, std::nullopt);
    }
    Start();
    auto* button = Find<QPushButton>("gamesButton");
    EXPECT_EQ(button->text(), "Games found...");
    EXPECT_EQ(button->geometry(), QRect(100, 476, 150, 16)) << "in the room right of the label";
    QStringList listed;
    // The click blocks while the menu is open, so the work on the menu is queued first and runs
    // inside the menu's own event loop. A failed ASSERT leaves only this callback, not the whole
    // test.
    const auto chooseFirst = [&] {
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions()) {
                listed << action->text();
            }
            // The "No game found" line is expected to be disabled, so it is listed but not chosen,
            // which is why the folder text must survive the second call.
            if (menu->actions().front()->isEnabled()) {
                menu->actions().front()->trigger();
            }
            // Triggering an action from code does not close the menu. Without this call the click
            // below would not return.
            menu->close();
        });
        button->click();
    };
    chooseFirst();
    const std::string folder = Utf8FromPath(winePrefix / "drive_c/Games/FM 2009");
    // Comparing whole lists also proves that the game is offered exactly once, with its prefix and
    // edition after the path.
    EXPECT_EQ(listed, QStringList{QString::fromStdString(folder + "  (wine, full)")});
    EXPECT_EQ(GameFolderEdit()->text().toStdString(), folder);

    // The game disappears while the program is running, so the second click has to search again
    // and not show an earlier result.
    fs::remove_all(winePrefix);
    // The callback appends to this list, so the first round's entry would otherwise still be in
    // it.
    listed.clear();
    GameFolderEdit()->setText("kept");
    chooseFirst();
    EXPECT_EQ(listed, QStringList{"No game found"});
    EXPECT_EQ(GameFolderEdit()->text(), "kept");
}

// With no game anywhere, the fallback stays in the game folder with a hint that names the
// games button, which looks like the button it is; a game chosen there takes the hint away.
TEST_F(MainWindowTest, NoGameFoundIsHintedBesideTheFallback) {
    test::TempFolder home;
    test::ScopedEnvironment environment;
    environment.Set("HOME", Utf8FromPath(home.path()));
    for (const char* name : {"WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        environment.Set(name, std::nullopt);
    }
    Start();
    auto* hint = Find<QLabel>("noGameHint");
    EXPECT_EQ(GameFolderEdit()->text(), "/");
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "No game found: look again with Games found...");
    EXPECT_GT(hint->geometry().top(), GameFolderEdit()->geometry().bottom()) << "below the field";
    EXPECT_TRUE(Window().rect().contains(hint->geometry()));
    // A label narrower than its size hint would cut its text, and the text itself would still
    // compare equal.
    EXPECT_GE(hint->width(), hint->sizeHint().width()) << "the whole hint shows";
    EXPECT_FALSE(Find<QPushButton>("gamesButton")->isFlat());

    // The game appears only after start-up, so the hint is still up when the button is clicked and
    // goes away through the choice alone.
    const test::FakeHome fake(home.path());
    fake.Prefix(".wine", {{GameEdition::Full, "Games/FM 2009", true, true}});
    QTimer::singleShot(0, [] {
        // If no menu is open the callback does nothing, and the folder text stays "/" and fails
        // the check below.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions().front()->trigger();
            menu->close();
        }
    });
    Find<QPushButton>("gamesButton")->click();
    EXPECT_NE(GameFolderEdit()->text(), "/");
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(MainWindowTest, StartsWithItsDesignedStatesWithoutSettings) {
    fs::create_directories(prefix.path() / "drive_c/FM");
    fs::create_directories(prefix.path() / "dosdevices");
    // A Wine prefix maps drive letters through links in dosdevices. The target is relative to the
    // link's own folder, so C:\FM leads to drive_c/FM.
    fs::create_directory_symlink("../drive_c", prefix.path() / "dosdevices/c:");
    // Both keys are present, but only drive_c/FM was created and C:\Full has no folder. The game
    // folder is therefore expected to come from the demo's key.
    prefix.Write("system.reg", WineKey("Football Manager 2009", "C:\\\\Full") +
                                   WineKey("FM2009 Demo", "C:\\\\FM"));
    Start();
    EXPECT_EQ(Folders()->currentFolder(), "/");
    EXPECT_TRUE(PlayCheck()->isChecked());
    EXPECT_TRUE(English()->isChecked());
    EXPECT_FALSE(Russian()->isChecked());
    // The expected path goes through the real drive_c and not through the c: link, so the link has
    // to be resolved in the text shown.
    EXPECT_EQ(GameFolderEdit()->text().toStdString(),
              Utf8FromPath(fs::canonical(prefix.path() / "drive_c")) + "/FM");
    EXPECT_EQ(PathLabel(), "Path to FM 2009");
    EXPECT_EQ(Window().windowTitle(), MainWindow::kCaption);
    EXPECT_EQ(Window().pos(), QPoint(223, 117));
    // The designed size with the status line below the controls, fixed: no maximise box.
    EXPECT_EQ(Window().size(), QSize(656, 556));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(Window().minimumSize(), Window().maximumSize());
    EXPECT_FALSE(Window().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(Find<QLabel>("noGameHint")->isVisible()) << "the keys name a game";
    EXPECT_TRUE(messages.shown.empty());
}

// One start with given language flags. The two buttons have separate expectations because both can
// be unchecked at once, so neither follows from the other.
struct LanguageFlagsCase {
    const char* name;
    const char* flags;
    bool englishChecked;
    bool russianChecked;
    const char* label;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures, where it would
// otherwise dump the struct's bytes.
void PrintTo(const LanguageFlagsCase& c, std::ostream* out) {
    *out << c.name;
}

// The fixture takes no parameter of its own, so the parameter interface is added beside it to make
// it usable with TEST_P.
class LanguageFlagsTest : public test::ProgramFixture,
                          public testing::WithParamInterface<LanguageFlagsCase> {};

TEST_P(LanguageFlagsTest, SettingsChooseTheLanguage) {
    const LanguageFlagsCase& c = GetParam();
    WriteSettings(c.flags);
    Start();
    EXPECT_EQ(English()->isChecked(), c.englishChecked);
    EXPECT_EQ(Russian()->isChecked(), c.russianChecked);
    EXPECT_EQ(PathLabel(), QString::fromUtf8(c.label));
    // The settings file is read only after this, because the write happens at shutdown.
    Stop();
    // Shutdown writes back what the buttons show.
    const std::string saved = test::ReadBytes(program / "settings.ini");
    // The saved flags can differ from those read: "Both" starts with English=1 and Russian=1,
    // checks only Russian, and must be saved as English=0 and Russian=1.
    EXPECT_NE(saved.find(std::string("English=") + (c.englishChecked ? "1" : "0")),
              std::string::npos);
    EXPECT_NE(saved.find(std::string("Russian=") + (c.russianChecked ? "1" : "0")),
              std::string::npos);
}

// Russian wins when both flags are set. With neither set no button is checked, yet the label is
// Russian. A missing flag or one that is not a number takes its default, so English=no with
// Russian=yes still starts in English.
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

// Three settings files are tried against one registry key. A file without FMPath gives a fixed
// text, an empty FMPath turns to the registry, and a filled one is used as it stands.
TEST_F(MainWindowTest, GameFolderComesFromSettingsBeforeTheRegistry) {
    prefix.Write("system.reg", WineKey("FM2009 Demo", "Z:\\\\games\\\\fm"));
    WriteSettings("PlaySample=1\r\n");
    Start();
    EXPECT_EQ(GameFolderEdit()->text(), "Not found FM Patch");
    Stop();
    WriteSettings("FMPath=\r\n");
    Start();
    // The prefix has no Z: drive: the value names no folder there, as a key without a path.
    EXPECT_EQ(GameFolderEdit()->text(), "");
    Stop();
    // This folder is not created, so the saved path must be shown even though nothing exists
    // there. The Cyrillic part checks that the text survives reading.
    WriteSettings("FMPath=/games/Игры FM\r\n");
    Start();
    EXPECT_EQ(GameFolderEdit()->text(), "/games/Игры FM");
}

TEST_F(MainWindowTest, SavedFolderFollowsTheRulesForAFolder) {
    const fs::path music = program / "Музыка";
    fs::create_directories(music);
    WriteSettings("DefaultDir=" + Utf8FromPath(music) + "\r\n");
    Start();
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music));
    // The folder list also sets the process's current folder, so relative paths elsewhere depend
    // on which folder is shown.
    EXPECT_EQ(Utf8FromPath(fs::current_path()), Utf8FromPath(music));
    Stop();

    WriteSettings("DefaultDir=relative/folder\r\n");
    Start();
    EXPECT_EQ(Folders()->currentFolder(), "/");
    Stop();

    // A folder that is gone: the process's current folder, which is the starting one.
    WriteSettings("DefaultDir=" + Utf8FromPath(program / "gone") + "\r\n");
    Start();
    EXPECT_EQ(Folders()->currentFolder(), "/");
    Stop();
    // What is saved is the folder the list fell back to, not the missing one it was given.
    EXPECT_NE(test::ReadBytes(program / "settings.ini").find("DefaultDir=/\r\n"),
              std::string::npos);
}

TEST_F(MainWindowTest, SettingsRoundTrip) {
    Start();
    // Each value set here differs from what a start without settings shows (root folder, play box
    // checked, English), so the second start can only have taken it from the file.
    Folders()->MoveTo(program.path());
    GameFolderEdit()->setText("/games/fm 2009");
    PlayCheck()->setChecked(false);
    QTest::mouseClick(Russian(), Qt::LeftButton);
    Stop();
    Start();
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(program.path()));
    EXPECT_EQ(GameFolderEdit()->text(), "/games/fm 2009");
    EXPECT_FALSE(PlayCheck()->isChecked());
    EXPECT_TRUE(Russian()->isChecked());
    EXPECT_EQ(PathLabel(), "Путь к ФМ 2009");
}

TEST_F(MainWindowTest, UnwritableProgramFolderIsReportedAtTheEnd) {
    Start();
    // This replaces the whole mode: other users may enter and read the folder but not create a
    // file in it, which is what makes saving fail.
    fs::permissions(program.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    {
        // The rights are dropped for the shutdown alone. The checks and the clean-up of the
        // temporary folders run with the original rights again.
        test::ActAsUnprivilegedUser nobody;
        Stop();
    }
    // ASSERT, because the lines below index the first message and would read past the end if none
    // had been shown.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Unable to write to " + Utf8FromPath(program / "settings.ini") + ".");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].caption, "Stadivox");
    EXPECT_FALSE(fs::exists(program / "settings.ini"));
}

TEST_F(MainWindowTest, FileListShowsTheFolderAudioFilesOnly) {
    test::TempFolder music;
    // Each name tests one rule: the extension in mixed case, a hidden file, another extension, a
    // bare "mp3" without a dot, and files in subfolders, which must not appear here.
    for (const char* name : {"b.mp3", "A.WAV", "c.Mp3", ".hidden.wav", "notes.txt", "mp3",
                             "sub/d.mp3", ".git/e.mp3"}) {
        music.Write(name, "x");
    }
    // A folder with an audio extension must be listed among the folders and not among the files.
    fs::create_directories(music / "folder.mp3");
    Start();
    Folders()->MoveTo(music.path());
    // Sorting ignores case: A.WAV comes before b.mp3, and c.Mp3 after it. Hidden audio files are
    // listed, unlike hidden folders.
    EXPECT_EQ(FileNames(), (QStringList{".hidden.wav", "A.WAV", "b.mp3", "c.Mp3"}));
    EXPECT_TRUE(Files()->selectedItems().isEmpty());
    EXPECT_EQ(Files()->SelectedFilePath(), "");

    QStringList folders;
    for (int i = 0; i < Folders()->count(); ++i) {
        folders << Folders()->item(i)->text().trimmed();
    }
    EXPECT_TRUE(folders.contains("folder.mp3"));
    EXPECT_TRUE(folders.contains("sub"));
    EXPECT_FALSE(folders.contains(".git")) << "hidden folders are not listed";

    // Row 1 is A.WAV, because .hidden.wav takes row 0.
    Files()->setCurrentRow(1);
    EXPECT_EQ(Files()->SelectedFilePath(), Utf8FromPath(music / "A.WAV")) << "the name's own case";
}

TEST_F(MainWindowTest, MovingThroughTheFolderList) {
    test::TempFolder music;
    music.Write("sub/inner.mp3", "x");
    fs::create_directories(music / "locked");
    // The outer folder is opened to everyone so that "locked" is the one obstacle for the
    // unprivileged user below. Otherwise the test could pass for the wrong reason.
    fs::permissions(music.path(), fs::perms::all);
    fs::permissions(music / "locked", fs::perms::owner_all);
    Start();
    Folders()->MoveTo(music.path());
    // Created after the first move, so that move is not counted.
    QSignalSpy moves(Folders(), &FolderList::folderChanged);

    // Finds a row by the folder's name, since its position depends on the parent entries above it.
    // Gives -1 when the name is not listed.
    const auto rowOf = [&](const QString& name) {
        for (int i = 0; i < Folders()->count(); ++i) {
            if (Folders()->item(i)->text().trimmed() == name) {
                return i;
            }
        }
        return -1;
    };
    {
        // A folder that cannot be entered leaves everything where it was.
        test::ActAsUnprivilegedUser nobody;
        QTest::mouseClick(Folders()->viewport(), Qt::LeftButton, {},
                          Folders()->visualItemRect(Folders()->item(rowOf("locked"))).center());
    }
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music.path()));

    QTest::mouseClick(Folders()->viewport(), Qt::LeftButton, {},
                      Folders()->visualItemRect(Folders()->item(rowOf("sub"))).center());
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music / "sub"));
    EXPECT_EQ(FileNames(), QStringList{"inner.mp3"});
    EXPECT_EQ(Utf8FromPath(fs::current_path()), Utf8FromPath(music / "sub"));

    // The arrow key up selects the parent entry; Enter moves there.
    Folders()->setFocus();
    QTest::keyClick(Folders(), Qt::Key_Up);
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music / "sub"));
    QTest::keyClick(Folders(), Qt::Key_Return);
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music.path()));
    // The two moves are the click on "sub" and the Enter on its parent. The refused click and the
    // arrow key added none.
    EXPECT_EQ(moves.count(), 2);
}

// A home-like folder: the keyboard must reach the folders that are neither first in the list
// nor first under their letter.
struct KeyboardHome {
    // Each folder holds one file named after it, so the file list alone tells which folder was
    // entered. Three of the four names begin with D.
    KeyboardHome() {
        for (const char* name : {"Desktop", "Documents", "Downloads", "Music"}) {
            home.Write(std::string(name) + "/" + name + ".mp3", "x");
        }
    }
    std::string Folder(const char* name) const { return Utf8FromPath(home / name); }
    test::TempFolder home;
};

TEST_F(MainWindowTest, ArrowKeysSelectAndEnterMoves) {
    const KeyboardHome keyboard;
    Start();
    Folders()->MoveTo(keyboard.home.path());
    Folders()->setFocus();
    // After a move the current row is the entered folder's own entry, just above its subfolders.
    // The first Down reaches Desktop, the second Documents.
    QTest::keyClick(Folders(), Qt::Key_Down);
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(keyboard.home.path()))
        << "the first subfolder is only selected";
    QTest::keyClick(Folders(), Qt::Key_Down);
    EXPECT_EQ(Folders()->currentItem()->text().trimmed(), "Documents");
    QTest::keyClick(Folders(), Qt::Key_Return);
    EXPECT_EQ(Folders()->currentFolder(), keyboard.Folder("Documents"));
    EXPECT_EQ(FileNames(), QStringList{"Documents.mp3"});
    EXPECT_EQ(Utf8FromPath(fs::current_path()), keyboard.Folder("Documents"));
}

TEST_F(MainWindowTest, TypedPrefixReachesAFolderBehindOthersOfItsLetter) {
    const KeyboardHome keyboard;
    Start();
    Folders()->MoveTo(keyboard.home.path());
    Folders()->setFocus();
    QSignalSpy moves(Folders(), &FolderList::folderChanged);
    // The letters have to add up to one prefix: "d" fits Desktop first, "do" fits Documents first,
    // and only "dow" singles out Downloads.
    QTest::keyClicks(Folders(), "dow");
    EXPECT_EQ(Folders()->currentItem()->text().trimmed(), "Downloads");
    EXPECT_EQ(moves.count(), 0) << "typing only selects";
    // The pause after the typing moves the list.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Folders()->currentFolder() == keyboard.Folder("Downloads"); }, 5000));
    EXPECT_EQ(FileNames(), QStringList{"Downloads.mp3"});
    // One move in all, so the folders passed while typing were never entered.
    EXPECT_EQ(moves.count(), 1);

    // Enter does not wait for the pause; case does not matter.
    Folders()->MoveTo(keyboard.home.path());
    QTest::keyClicks(Folders(), "DOC");
    QTest::keyClick(Folders(), Qt::Key_Return);
    EXPECT_EQ(Folders()->currentFolder(), keyboard.Folder("Documents"));
}

TEST_F(MainWindowTest, TabReachesTheBrowseButton) {
    WriteSettings("FMPath=" + Utf8FromPath(program.path()) + "\r\n");
    Start();
    folderDialog.answers = {QString("/games/FM 2009")};
    GameFolderEdit()->setFocus();
    QTest::keyClick(GameFolderEdit(), Qt::Key_Tab);
    QToolButton* browse = GameFolderEdit()->browseButton();
    ASSERT_TRUE(browse->hasFocus())
        << "the focus is on " << QApplication::focusWidget()->objectName().toStdString();
    // Space presses the focused button, so the dialog's prepared answer reaches the field without
    // the mouse.
    QTest::keyClick(browse, Qt::Key_Space);
    EXPECT_EQ(GameFolderEdit()->text(), "/games/FM 2009");
    QTest::keyClick(browse, Qt::Key_Tab);
    EXPECT_TRUE(Find<QPushButton>("gamesButton")->hasFocus());
}

TEST_F(MainWindowTest, FileListShowsFilesCopiedIntoItsFolder) {
    test::TempFolder music;
    music.Write("b.mp3", "x");
    Start();
    Folders()->MoveTo(music.path());
    Files()->setCurrentRow(0);
    // The new file sorts before the selected one, so b.mp3 goes from row 0 to row 1 when the list
    // is read again. The selection has to follow the name and not the row.
    music.Write("a.wav", "x");
    // F5 reads the folder at once, and the selected file stays selected.
    Files()->setFocus();
    QTest::keyClick(Files(), Qt::Key_F5);
    EXPECT_EQ(FileNames(), (QStringList{"a.wav", "b.mp3"}));
    EXPECT_EQ(Files()->SelectedFilePath(), Utf8FromPath(music / "b.mp3"));
    // Without F5, the watched folder shows a new file a moment later.
    music.Write("c.mp3", "x");
    fs::remove(music / "a.wav");
    // One wait covers both the added and the removed file. It returns as soon as the list is
    // right, and 5000 ms is only the limit.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return FileNames() == QStringList{"b.mp3", "c.mp3"};
        },
        5000))
        << FileNames().join(',').toStdString();
}

TEST_F(MainWindowTest, DriveThatCannotBeEnteredChangesNothing) {
    test::TempFolder music;
    music.Write("a.mp3", "x");
    Start();
    Folders()->MoveTo(music.path());
    auto* drives = Find<DriveCombo>("driveCombo");
    const QString shownDrive = drives->currentText();
    // A drive with no medium in it, as a CD-ROM drive without a disc.
    drives->addItem(QStringLiteral("/media/empty-cdrom"), QStringLiteral("/media/empty-cdrom"));
    // Changing the current entry from code does not emit activated, so the signal a user's choice
    // would send is emitted directly, with the index of the entry just added.
    emit drives->activated(drives->count() - 1);
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music.path()));
    EXPECT_EQ(FileNames(), QStringList{"a.mp3"});
    EXPECT_EQ(drives->currentText(), shownDrive);

    // A drive that can be entered still works after the refusal. Its entry is found by its stored
    // data, not by the text shown.
    emit drives->activated(drives->findData(QByteArray("/")));
    EXPECT_EQ(Folders()->currentFolder(), "/");
}

TEST_F(MainWindowTest, BrowseButtonSetsTheGameFolder) {
    WriteSettings("FMPath=" + Utf8FromPath(program.path()) + "\r\n");
    Start();
    // Each click uses up one answer, and an empty one stands for Cancel. The last click is made
    // only to record where the dialog starts once the field names a folder that does not exist.
    folderDialog.answers = {std::nullopt, QString("/games/FM 2009"), std::nullopt};
    QTest::mouseClick(GameFolderEdit()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(GameFolderEdit()->text().toStdString(), Utf8FromPath(program.path()))
        << "Cancel keeps the text";
    QTest::mouseClick(GameFolderEdit()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(GameFolderEdit()->text(), "/games/FM 2009");
    QTest::mouseClick(GameFolderEdit()->browseButton(), Qt::LeftButton);
    ASSERT_EQ(folderDialog.starts.size(), 3u);
    EXPECT_EQ(folderDialog.starts[0].toStdString(), Utf8FromPath(program.path()));
    // The second dialog starts where the first did, because Cancel left the field as it was.
    EXPECT_EQ(folderDialog.starts[1].toStdString(), Utf8FromPath(program.path()));
    EXPECT_EQ(folderDialog.starts[2], "/") << "a folder that does not exist starts at the root";
}

TEST_F(MainWindowTest, GameFolderEditKeepsTheFirstLineOfWhatIsPasted) {
    Start();
    // A Unix line end, a Windows one, and a second line that has to be dropped entirely.
    for (const char* ending : {"\n", "\r\n", "\nsecond line\n"}) {
        GameFolderEdit()->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("/games/FM 2009") + ending);
        GameFolderEdit()->paste();
        EXPECT_EQ(GameFolderEdit()->text(), "/games/FM 2009") << ending;
    }
    GameFolderEdit()->setText("/games/FM");
    // Position 7 is just after "/games/". Pasting "old/" without its line end adds four
    // characters, so the cursor must end at 11.
    GameFolderEdit()->setCursorPosition(7);
    QGuiApplication::clipboard()->setText("old/\n");
    GameFolderEdit()->paste();
    EXPECT_EQ(GameFolderEdit()->text(), "/games/old/FM") << "pasted in the middle, the rest stays";
    EXPECT_EQ(GameFolderEdit()->cursorPosition(), 11);
    // Text set from code is cut at the line end too, not only pasted text.
    GameFolderEdit()->setText("/games/FM 2009\n");
    EXPECT_EQ(GameFolderEdit()->text(), "/games/FM 2009");
}

TEST_F(MainWindowTest, PastedGameFolderWithALineEndTakesChants) {
    test::TempFolder game;
    game.Write("data/match events/match_sounds.cfg", "#\r\n");
    test::TempFolder music;
    music.Write("a.wav", "RIFF");
    Start();
    Folders()->MoveTo(music.path());
    GameFolderEdit()->clear();
    QGuiApplication::clipboard()->setText(QString::fromStdString(Utf8FromPath(game.path()) + "\n"));
    GameFolderEdit()->paste();
    Files()->setCurrentRow(0);
    // The double-click opens a dialog that holds up the emit below until it closes, so the closing
    // is queued first.
    QTimer::singleShot(0, [this] { Dialog().close(); });
    emit Files()->fileDoubleClicked();
    EXPECT_TRUE(messages.shown.empty()) << "the folder was found";
    // The folder was not there before, so its creation shows that the pasted path was used without
    // its line end.
    EXPECT_TRUE(fs::is_directory(game / "data/sounds"));
}

// As in a Windows list box, the right button neither selects nor double-clicks.
TEST_F(MainWindowTest, RightButtonDoesNothingInTheFileList) {
    test::TempFolder music;
    music.Write("a.wav", "RIFF");
    Start();
    Folders()->MoveTo(music.path());
    QSignalSpy clicks(Files(), &FileList::fileClicked);
    QSignalSpy doubleClicks(Files(), &FileList::fileDoubleClicked);
    const QPoint where = Files()->visualItemRect(Files()->item(0)).center();
    QTest::mouseClick(Files()->viewport(), Qt::RightButton, {}, where);
    QTest::mouseDClick(Files()->viewport(), Qt::RightButton, {}, where);
    EXPECT_TRUE(Files()->selectedItems().isEmpty());
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(doubleClicks.count(), 0);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(messages.shown.empty());
    // The left button at the same point does select the file, which proves that the right clicks
    // above hit the entry and did not simply miss it.
    QTest::mouseClick(Files()->viewport(), Qt::LeftButton, {}, where);
    EXPECT_EQ(Files()->SelectedFilePath(), Utf8FromPath(music / "a.wav"));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(MainWindowTest, FolderInAnOldCodePageCanBeEntered) {
    test::TempFolder music;
    const std::string folderName = "\xcc\xf3\xe7\xfb\xea\xe0";  // "Музыка" in Windows-1251
    music.Write(folderName + "/inner.mp3", "x");
    Start();
    Folders()->MoveTo(music.path());
    const auto entries = Folders()->findItems(QString::fromUtf8("Музыка"), Qt::MatchExactly);
    // ASSERT, because taking the front of an empty list below would be undefined.
    ASSERT_EQ(entries.size(), 1);
    // Making an entry current from code enters the folder at once, whereas the arrow keys only
    // select it.
    Folders()->setCurrentItem(entries.front());
    // The path must keep the six original bytes. Encoding the shown name as UTF-8 would give
    // twelve bytes and name a folder that does not exist.
    EXPECT_EQ(Folders()->currentFolder(), Utf8FromPath(music.path()) + "/" + folderName);
    EXPECT_EQ(FileNames(), QStringList{"inner.mp3"});
    Files()->setCurrentRow(0);
    EXPECT_EQ(Files()->SelectedFilePath(), Utf8FromPath(music / (folderName + "/inner.mp3")));
}

TEST_F(MainWindowTest, LanguageButtonsLoadOnlyOnARealChange) {
    Start();
    // Written after start-up, so the word "Changed" appears only if the language file is read
    // again.
    program.Write("english.lng", "[Lang]\r\nPathFM=Changed\r\n");
    QTest::mouseClick(English(), Qt::LeftButton);
    EXPECT_EQ(PathLabel(), "Path to FM 2009") << "the checked button does not reload";
    QTest::mouseClick(Russian(), Qt::LeftButton);
    EXPECT_EQ(PathLabel(), "Путь к ФМ 2009");
    EXPECT_FALSE(English()->isChecked());
    // The file holds only PathFM, so the play box takes its built-in text, which is Russian even
    // though English is now chosen.
    English()->setChecked(true);
    EXPECT_EQ(PathLabel(), "Changed") << "checking from code loads too";
    EXPECT_EQ(PlayCheck()->text(), "Проигрывать сэмплы") << "a missing key takes the default";
}

TEST_F(MainWindowTest, CreditIsEmptyWhenFirstShown) {
    Start();
    // The label types on a timer that may already have fired during start-up, so up to two
    // characters are accepted.
    EXPECT_TRUE(Find<TypingLabel>("creditLabel")->text().isEmpty() ||
                Find<TypingLabel>("creditLabel")->text().size() <= 2);
    EXPECT_TRUE(Find<TypingLabel>("creditLabel")->IsRunning());
}

// Records every text the label shows.
QStringList WatchTyping(TypingLabel& label, int milliseconds) {
    QStringList seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Only a change from the last text is recorded, so a text that stays for many polls counts
        // once, while one that returns later would be listed again.
        if (seen.isEmpty() || seen.back() != label.text()) {
            seen << label.text();
        }
    });
    // The poll has to be much shorter than a typing step, or a text could come and go between two
    // looks.
    poll.start(5);
    // Waiting this way keeps the event loop running, and both this poll and the label's own timer
    // depend on it.
    QTest::qWait(milliseconds);
    return seen;
}

TEST(TypingLabel, TypesOnceWithAWrongCharacterForTwoSteps) {
    TypingLabel label;
    label.SetCaption("abc");
    // The second character is typed wrong, the others right.
    int draws = 0;
    // A draw of 0 makes a character wrong and 1 makes it right. The first draw gives "a", the
    // second shows "ac" in place of "ab", which is then put right before "abc".
    label.SetRandom([&](int) { return ++draws == 2 ? 0 : 1; });
    label.show();
    QElapsedTimer clock;
    clock.start();
    label.Start();
    // The time must cover the whole typing with its correction. A shorter wait would cut the list
    // and leave the label running.
    const QStringList seen = WatchTyping(label, 2500);
    EXPECT_EQ(seen, (QStringList{"", "a", "ac", "ab", "abc"}));
    EXPECT_FALSE(label.IsRunning());
    // A restart would begin with an empty text, as the first entry recorded above shows, so
    // finding "abc" right after this call proves that nothing began again.
    label.Start();
    EXPECT_EQ(label.text(), "abc") << "it runs once";
}

}  // namespace
}  // namespace stadivox
