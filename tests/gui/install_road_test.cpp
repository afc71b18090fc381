// The whole road of an installation as a user walks it: a double click on a file, the ID
// dialog, Enter, and what ends up on disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <functional>

#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "audio_corpus.h"
#include "game_fixture.h"
#include "program_fixture.h"
#include "tone_wav.h"
#include "wav_file.h"

namespace stadivox {
namespace {

using namespace qt;

// Spelled as bytes because the name is not valid UTF-8: C3 opens a two-byte sequence and E8 cannot
// continue one.
constexpr char kCp1251Name[] = "\xc3\xe8\xec\xed.wav";

// Builds a throwaway game folder and a music folder, starts the program with settings that point
// at the first, and opens the second in its file list. A test then installs through
// InstallByDoubleClick or the keyboard and compares the sounds folder, the list file and the
// recorded message boxes with what it expects. A test that needs other settings calls Stop, writes
// them, calls Start and moves to the music folder again.
class InstallRoad : public test::ProgramFixture {
protected:
    InstallRoad() {
        // The list and the sounds folder both exist at the start; tests about their absence remove
        // them again.
        game.Write("FM 2009/data/match events/match_sounds.cfg", test::kRealisticList);
        fs::create_directories(game / "FM 2009/data/sounds");
        music.Write("chant.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("tone44k.wav"))));
        music.Write("other.wav",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("long8k-mono.wav"))));
        // The content does not matter here: the test that uses this file is about its extension.
        music.Write("LOUD.WAV", "RIFF upper case");
        music.Write("deep.wav", test::ReadBytes(PathFromUtf8(test::CorpusFile("pcm-24-mono.wav"))));
        music.Write("song.mp3",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("mono-22k-mpeg2.mp3"))));
        // The extension promises an MP3 while the content holds no audio, so the failure has to
        // come from the decoding and not from the name.
        music.Write("not audio.mp3", "SOUND_PLAYER_CHANT");
        music.Write("long.mp3",
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("stereo-44k-cbr.mp3"))));
        // "Гимн.wav" as an old Cyrillic archive stores it: Windows-1251 bytes.
        music.Write(kCp1251Name,
                    test::ReadBytes(PathFromUtf8(test::CorpusFile("long22k-mono.wav"))));
        WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n");
        Start();
        Folders()->MoveTo(music.path());
    }

    // What the timer in InstallByDoubleClick saw. If the dialog never showed, the defaults remain,
    // so a false openAfterConfirm alone does not prove that an install went through; opened tells
    // the two cases apart.
    struct DialogState {
        bool opened = false;
        bool openAfterConfirm = false;
        // Taken before the close box is used, since closing clears the edit.
        QString idAfterConfirm;
    };

    // Double-clicks a file; while the ID dialog is open, types `id` and presses Enter, then
    // closes the dialog with its close box if it is still open.
    DialogState InstallByDoubleClick(
        const QString& file, const QString& id, std::function<void()> beforeEnter = [] {}) {
        // The timer's callback holds this by reference. That works because the modal loop ends
        // before the double click below returns, and the timer, declared later, is destroyed
        // first.
        DialogState state;
        // The dialog runs its own modal loop: act from inside it once it shows.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The timer can fire again while Enter is still being handled, for example during a
            // decoding. The opened flag is set before the first key, so the ID is not typed a
            // second time.
            if (!Dialog().isVisible() || state.opened) {
                return;
            }
            state.opened = true;
            QTest::keyClicks(IdEdit(), id);
            // The ID is typed and Enter not yet pressed: the last moment at which a test can
            // change the disk, the buttons or the edit.
            beforeEnter();
            // The installation runs inside this call, so the next lines see its outcome and not a
            // state halfway.
            QTest::keyClick(IdEdit(), Qt::Key_Return);
            state.openAfterConfirm = Dialog().isVisible();
            state.idAfterConfirm = IdEdit()->text();
            // A dialog that stayed open would keep its modal loop running, and the double click
            // that opened it would not return.
            if (Dialog().isVisible()) {
                Dialog().close();
            }
        });
        watch.start();
        const auto items = Files()->findItems(file, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << file.toStdString();
        // The clicks below go to a position, not to an item, so the item has to be scrolled into
        // view and laid out before its rectangle is taken.
        Files()->scrollToItem(items.front());
        QCoreApplication::processEvents();
        const QPoint where = Files()->visualItemRect(items.front()).center();
        // As with a real mouse, a single click comes before the double click. Both go to the
        // viewport, because visualItemRect gives viewport coordinates.
        QTest::mouseClick(Files()->viewport(), Qt::LeftButton, {}, where);
        // If the dialog opens, this returns only after it has closed; the timer does the typing
        // meanwhile.
        QTest::mouseDClick(Files()->viewport(), Qt::LeftButton, {}, where);
        QCoreApplication::processEvents();
        return state;
    }

    std::string List() const {
        return test::ReadBytes(game / "FM 2009/data/match events/match_sounds.cfg");
    }
    fs::path Sounds() const { return game / "FM 2009/data/sounds"; }
    // Leaves the caption out; the conversion test calls messages.ExpectOnly itself to name one.
    void ExpectOnlyMessage(TextKey key, MessageIcon icon) const {
        messages.ExpectOnly(key, icon, Window().texts());
    }

    // List and Sounds look in this folder whatever the program's folder edit says, so a test that
    // types another folder still checks this one.
    test::TempFolder game;
    test::TempFolder music;
};

TEST_F(InstallRoad, WavForAPlayerKeepsTheIdsZeros) {
    const DialogState dialog = InstallByDoubleClick("chant.wav", "007");
    EXPECT_TRUE(dialog.opened);
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_EQ(IdEdit()->text(), "");
    // The ID is text and not a number: 007 keeps its zeros in the file name and in the list line,
    // lower case in the first (fm_pl_007) and mixed case in the second (FM_pl_007).
    EXPECT_TRUE(test::ReadBytes(Sounds() / "fm_pl_007.wav") ==
                test::ReadBytes(music / "chant.wav"));
    // The new line goes behind the old text with a line break on either side, and what was there
    // before stays byte for byte.
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_007\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(InstallRoad, Mp3ForATeamAndTheKindStaysChosen) {
    const DialogState dialog = InstallByDoubleClick("song.mp3", "45", [this] {
        QTest::mouseClick(Find<QRadioButton>("teamRadio"), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog.openAfterConfirm);
    const test::WavFile wav = test::ParseWav(test::ReadBytes(Sounds() / "fm_tm_45.wav"));
    // The decoded file keeps the source's rate and its single channel.
    EXPECT_EQ(wav.sampleRate, 22050u);
    EXPECT_EQ(wav.channels, 1);
    // FM_tm_45 is listed already: the list stays as it was.
    EXPECT_EQ(List(), test::kRealisticList);
    EXPECT_EQ(Dialog().progress().window(), nullptr);

    // The radio button is not touched this time, so a file named fm_tm_46.wav shows that the
    // choice outlives the dialog.
    InstallByDoubleClick("chant.wav", "46");
    EXPECT_TRUE(fs::exists(Sounds() / "fm_tm_46.wav")) << "the team button stayed checked";
}

// Keys go where the keyboard is (the application's focus widget), as a person's keys do: two
// chants in a row without a double click, the kind chosen with the mouse and confirmed with
// Enter, and digits typed between them never reach the next ID.
TEST_F(InstallRoad, KeyboardAloneInstallsTwoChantsUnderTheirIds) {
    Window().activateWindow();
    Files()->setFocus();
    // Looked up anew for each key: with the focus in the wrong place the key lands there, and the
    // checks at the end show it.
    const auto keyboard = [] { return QApplication::focusWidget(); };
    const auto select = [this](const QString& file) {
        const auto items = Files()->findItems(file, Qt::MatchExactly);
        // ASSERT returns from this lambda only, not from the test, and needs it to return void.
        ASSERT_EQ(items.size(), 1);
        Files()->setCurrentItem(items.front());
    };
    int openings = 0;
    QStringList idsAtOpening;
    int waited = 0;
    QTimer inDialog;
    inDialog.setInterval(5);
    QObject::connect(&inDialog, &QTimer::timeout, [&] {
        // Typing starts once the ID edit has the keyboard, as it must at every opening; a dialog
        // that never gives it is closed after a while, and the checks below fail.
        if (Dialog().isVisible() && ++waited > 1000) {
            Dialog().close();
        }
        // The size check lets the callback act once for each opening. At the first, size 0 is not
        // above openings 0, so it acts and the size becomes 1, which stops it. It can act again
        // only after the test body has raised openings to 1.
        if (!Dialog().isVisible() || keyboard() != IdEdit() || idsAtOpening.size() > openings) {
            return;
        }
        waited = 0;
        idsAtOpening << IdEdit()->text();
        QTest::keyClicks(keyboard(), openings == 0 ? "77" : "5");
        if (openings == 1) {
            QTest::mouseClick(Find<QRadioButton>("teamRadio"), Qt::LeftButton);
        }
        // Enter goes to whatever has the focus now, which at the second opening is decided by the
        // click on the radio button.
        QTest::keyClick(keyboard(), Qt::Key_Return);
        if (Dialog().isVisible()) {
            Dialog().close();  // a failed install keeps it open; the file check below says so
        }
    });
    inDialog.start();

    select("chant.wav");
    // Blocks until the first dialog has closed; only then does openings move on to the second.
    QTest::keyClick(keyboard(), Qt::Key_Return);
    openings = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard() == Files(); }, 2000))
        << "the keyboard is back in the file list";
    // A stray digit for the file list. Had it reached the ID edit, the second recorded ID would be
    // 9 and the file would be fm_tm_95.wav.
    QTest::keyClicks(keyboard(), "9");
    select("other.wav");
    // Space has to open the dialog just as Enter did for the first chant.
    QTest::keyClick(keyboard(), Qt::Key_Space);

    EXPECT_EQ(idsAtOpening, (QStringList{"", ""}));
    EXPECT_EQ(test::ListFolder(Sounds()), "fm_pl_77.wav fm_tm_5.wav");
}

TEST_F(InstallRoad, WavTheGameCannotPlayGoesInConvertedAndIsSaidSo) {
    const DialogState dialog = InstallByDoubleClick("deep.wav", "12");
    EXPECT_FALSE(dialog.openAfterConfirm);
    const test::WavFile wav = test::ParseWav(test::ReadBytes(Sounds() / "fm_pl_12.wav"));
    // The 24-bit source arrives as 16 bits, and the box that says so is information, not an error.
    EXPECT_EQ(wav.bitsPerSample, 16);
    // A box the program adds carries its name, never the system's "Error".
    messages.ExpectOnly(TextKey::WavConverted, MessageIcon::Information, Window().texts(),
                        "Stadivox");
}

TEST_F(InstallRoad, SameIdAgainReplacesTheFileAndKeepsTheList) {
    InstallByDoubleClick("chant.wav", "9");
    // Taken after the first install, so it already holds the line for ID 9; the second install
    // must find that line and not add another.
    const std::string list = List();
    InstallByDoubleClick("other.wav", "9");
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_9.wav"), test::ReadBytes(music / "other.wav"));
    EXPECT_EQ(List(), list);
}

TEST_F(InstallRoad, UpperCaseExtensionInstallsNothingAndCloses) {
    const DialogState dialog = InstallByDoubleClick("LOUD.WAV", "9");
    // The dialog opens as for any other file, and Enter closes it without a box: .WAV is not taken
    // for .wav, so neither a file nor a line is added.
    EXPECT_TRUE(dialog.opened);
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(test::ListFolder(Sounds()), "");
    EXPECT_EQ(List(), test::kRealisticList);
}

TEST_F(InstallRoad, EmptyIdKeepsTheDialogOpen) {
    const DialogState dialog = InstallByDoubleClick("chant.wav", "");
    EXPECT_TRUE(dialog.openAfterConfirm);
    ExpectOnlyMessage(TextKey::IdMissing, MessageIcon::Information);
    EXPECT_EQ(messages.shown[0].text, "Please type the player's or the team's ID.");
}

TEST_F(InstallRoad, MissingListIsReportedAndTheDialogCloses) {
    fs::remove(game / "FM 2009/data/match events/match_sounds.cfg");
    const DialogState dialog = InstallByDoubleClick("chant.wav", "9");
    EXPECT_FALSE(dialog.openAfterConfirm);
    ExpectOnlyMessage(TextKey::ListMissing, MessageIcon::Information);
    // Without a list to register the chant in, no sound file may be left behind.
    EXPECT_EQ(test::ListFolder(Sounds()), "");
}

TEST_F(InstallRoad, FailedCopyKeepsTheDialogAndTheId) {
    const DialogState dialog =
        InstallByDoubleClick("other.wav", "9", [this] { fs::remove(music / "other.wav"); });
    EXPECT_TRUE(dialog.openAfterConfirm);
    EXPECT_EQ(dialog.idAfterConfirm, "9");
    EXPECT_EQ(IdEdit()->text(), "") << "the close box cleared it";
    ExpectOnlyMessage(TextKey::CopyFailed, MessageIcon::Error);
    EXPECT_EQ(test::ListFolder(Sounds()), "");
}

TEST_F(InstallRoad, FileThatIsNoMp3GivesErrorToWaw) {
    const DialogState dialog = InstallByDoubleClick("not audio.mp3", "9");
    EXPECT_TRUE(dialog.openAfterConfirm);
    EXPECT_EQ(dialog.idAfterConfirm, "9");
    ExpectOnlyMessage(TextKey::DecodingFailed, MessageIcon::Error);
    EXPECT_EQ(test::ListFolder(Sounds()), "");
    // A failed decoding leaves neither a sound file nor a line in the list.
    EXPECT_EQ(List(), test::kRealisticList);
}

TEST_F(InstallRoad, MissingGameFolderIsReportedWithoutTheDialog) {
    // Three ways to have no game folder: a path that does not exist, text that is no path, and an
    // empty edit. They share one run of the program, so the recorded messages are cleared before
    // each round.
    for (const QString& folder : {QString::fromStdString(Utf8FromPath(game / "gone")),
                                  QString("not a path at all"), QString()}) {
        messages.shown.clear();
        GameFolderEdit()->setText(folder);
        const DialogState dialog = InstallByDoubleClick("chant.wav", "9");
        EXPECT_FALSE(dialog.opened) << folder.toStdString();
        ExpectOnlyMessage(TextKey::GameFolderMissing, MessageIcon::Warning);
    }
    // Asking for a missing game folder must not create it.
    EXPECT_FALSE(fs::exists(game / "gone"));
}

TEST_F(InstallRoad, MissingSoundsFolderIsCreated) {
    fs::remove_all(game / "FM 2009/data/sounds");
    // The slash at the end is part of the test: the sounds folder must be created at the same
    // place as without it.
    GameFolderEdit()->setText(QString::fromStdString(Utf8FromPath(game / "FM 2009") + "/"));
    const DialogState dialog = InstallByDoubleClick("chant.wav", "3");
    EXPECT_TRUE(dialog.opened);
    EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_3.wav"));
}

TEST_F(InstallRoad, SoundsFolderThatCannotBeCreatedIsReported) {
    // With a plain file at Other/data no folder can be made below it, whatever rights the user who
    // runs the test has.
    game.Write("Other/data", "a file where the folder should be");
    GameFolderEdit()->setText(QString::fromStdString(Utf8FromPath(game / "Other")));
    const DialogState dialog = InstallByDoubleClick("chant.wav", "3");
    EXPECT_FALSE(dialog.opened);
    ExpectOnlyMessage(TextKey::SoundsFolderNotMade, MessageIcon::Error);
}

TEST_F(InstallRoad, IdEditTakesTenDigitsOnly) {
    InstallByDoubleClick("LOUD.WAV", "", [this] {
        // Typed keys are filtered one by one, so the digits enter and the letter, space, minus and
        // dot between them are dropped.
        QTest::keyClicks(IdEdit(), "1a -2.3");
        EXPECT_EQ(IdEdit()->text(), "123");
        QTest::keyClick(IdEdit(), Qt::Key_Backspace);
        EXPECT_EQ(IdEdit()->text(), "12");
        // Nine digits on top of 12 would make eleven; the first eight fill the edit to ten and the
        // last 1 is dropped.
        QTest::keyClicks(IdEdit(), "345678901");
        EXPECT_EQ(IdEdit()->text(), "1234567890") << "an eleventh digit does not enter";
        IdEdit()->clear();
        QGuiApplication::clipboard()->setText("12x4");
        IdEdit()->paste();
        EXPECT_EQ(IdEdit()->text(), "") << "a paste with a letter is refused whole";
        // Leading zeros have to survive a paste as they survive typing, since they are part of the
        // ID.
        QGuiApplication::clipboard()->setText("0042");
        IdEdit()->paste();
        EXPECT_EQ(IdEdit()->text(), "0042");
        // Left empty so that the Enter that follows ends in the box about the missing ID, which is
        // checked below.
        IdEdit()->clear();
    });
    ExpectOnlyMessage(TextKey::IdMissing, MessageIcon::Information);
}

TEST_F(InstallRoad, LanguageSwitchRenamesTheDialogsButtonsOnly) {
    QTest::mouseClick(Russian(), Qt::LeftButton);
    EXPECT_EQ(Find<QRadioButton>("playerRadio")->text(), "Игрок");
    EXPECT_EQ(Find<QRadioButton>("teamRadio")->text(), "Команда");
    EXPECT_EQ(Find<QPushButton>("installButton")->text(), "Установить кричалку!");
    // The dialog's title stays English while its buttons and the main window's label are Russian.
    EXPECT_EQ(Dialog().windowTitle(), "Enter ID");
    EXPECT_EQ(Find<QLabel>("gameFolderLabel")->text(), "Путь к ФМ 2009");
    QTest::mouseClick(English(), Qt::LeftButton);
    EXPECT_EQ(Find<QPushButton>("installButton")->text(), "Install the chant!");
    EXPECT_EQ(Find<QLabel>("idLabel")->text(), "ID:");
}

// The list turns into something that cannot be read while the dialog is open: the box says that
// nothing was installed, then the system's words, and no chant went in without its line.
TEST_F(InstallRoad, RegistrationFailureReachesTheTopLevelHandler) {
    const fs::path list = game / "FM 2009/data/match events/match_sounds.cfg";
    const DialogState dialog = InstallByDoubleClick("chant.wav", "9", [&] {
        fs::remove(list);
        // On Linux this file exists and can be opened, but a read at its start fails because
        // nothing is mapped at address 0. The list is therefore present yet unreadable, which is a
        // different case from a missing list.
        fs::create_symlink("/proc/self/mem", list);
    });
    EXPECT_TRUE(dialog.openAfterConfirm);
    EXPECT_EQ(dialog.idAfterConfirm, "9");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].key, TextKey::InstallListRefused);
    EXPECT_EQ(messages.shown[0].caption, "Stadivox");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_TRUE(messages.shown[0].text.starts_with("The chant was not installed: "))
        << messages.shown[0].text;
    // Only the file name is looked for in the system's part of the text, as the wording around it
    // can vary.
    EXPECT_NE(messages.shown[0].text.find("match_sounds.cfg"), std::string::npos);
    EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_9.wav"));
}

// A close request while an MP3 file is decoded waits for the end of the installation, the main
// window stays disabled meanwhile, and a game folder typed meanwhile is not used.
TEST_F(InstallRoad, CloseDuringDecodingFinishesTheActionInOneGame) {
    test::TempFolder other;
    // The second folder is a complete game too, so an install that strayed into it would succeed
    // there and show up in the checks below.
    other.Write("data/match events/match_sounds.cfg", test::kRealisticList);
    fs::create_directories(other / "data/sounds");
    // The defaults are the failing values: if the callback never acts, each of the three checks
    // fails and none passes by accident.
    struct Midway {
        bool reached = false;
        bool mainWindowEnabled = true;
        bool dialogVisibleAfterClose = false;
    } midway;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The progress window exists only while the decoding runs, so the steps below happen once,
        // in the middle of an installation.
        if (midway.reached || Dialog().progress().window() == nullptr) {
            return;
        }
        midway.reached = true;
        midway.mainWindowEnabled = Window().isEnabled();
        Dialog().close();
        midway.dialogVisibleAfterClose = Dialog().isVisible();
        GameFolderEdit()->setText(QString::fromStdString(Utf8FromPath(other.path())));
    });
    watch.start();
    // Two timers run during this call: the one above and the one inside InstallByDoubleClick that
    // types the ID and presses Enter. The second has set its flag by the time the decoding starts
    // and stays idle.
    const DialogState dialog = InstallByDoubleClick("long.mp3", "77");
    watch.stop();

    ASSERT_TRUE(midway.reached) << "the decoding never handled events";
    EXPECT_FALSE(midway.mainWindowEnabled);
    EXPECT_TRUE(midway.dialogVisibleAfterClose) << "the close waited";
    EXPECT_FALSE(dialog.openAfterConfirm) << "and closed the dialog at the end";
    EXPECT_TRUE(Window().isEnabled());
    EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_77.wav"));
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_77\", 0, 1, 2, 0\r\n");
    // The folder edit names the other game by the time the installation ends, yet the file and the
    // line go to the folder it named when the installation began.
    EXPECT_EQ(test::ListFolder(other / "data/sounds"), "");
    EXPECT_EQ(test::ReadBytes(other / "data/match events/match_sounds.cfg"), test::kRealisticList);
    EXPECT_TRUE(messages.shown.empty());
}

// With a loudness saved in the settings, a chant is levelled on its way in, a WAV file and an
// MP3 alike, with the progress window shown and the dialog holding a close until the end; the
// setting is saved again when the program ends.
TEST_F(InstallRoad, SavedLoudnessLevelsTheChantOnItsWayIn) {
    // Stop comes before the write, because the program saves its settings as it ends and would put
    // the old ones back over the new.
    Stop();
    music.Write("loud.wav", test::ToneWav(3, 0.5));
    WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n" +
                  "Loudness=-20\r\n");
    Start();
    Folders()->MoveTo(music.path());
    const auto lufsOf = [](const fs::path& file) {
        const auto sound = audio::ReadPcmSound(Utf8FromPath(file));
        EXPECT_TRUE(sound.has_value()) << Utf8FromPath(file);
        const auto loudness = audio::MeasureLoudness(sound.value_or(audio::PcmSound{}));
        // A file that cannot be read or has no integrated loudness gives 0.0, which is 20 away
        // from the target, so the comparison that uses it fails as well.
        return loudness && loudness->integrated ? *loudness->integrated : 0.0;
    };
    bool progressShown = false;
    bool closeWaited = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Acts at the first sight of the window only. Here the source is a WAV file, so the window
        // and the held close come from the levelling and not from an MP3 decoding.
        if (!progressShown && Dialog().progress().window() != nullptr) {
            progressShown = true;
            Dialog().close();
            closeWaited = Dialog().isVisible();
        }
    });
    watch.start();
    const DialogState wav = InstallByDoubleClick("loud.wav", "7");
    watch.stop();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(closeWaited);
    EXPECT_FALSE(wav.openAfterConfirm);
    EXPECT_NE(test::ReadBytes(Sounds() / "fm_pl_7.wav"), test::ReadBytes(music / "loud.wav"));
    // Anything from -20.5 to -19.5 passes.
    EXPECT_NEAR(lufsOf(Sounds() / "fm_pl_7.wav"), -20.0, 0.5);
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_7\", 0, 1, 2, 0\r\n");

    // The watch is stopped by now, so this install runs without a close request in the middle.
    const DialogState mp3 = InstallByDoubleClick("song.mp3", "8");
    EXPECT_FALSE(mp3.openAfterConfirm);
    EXPECT_NEAR(lufsOf(Sounds() / "fm_pl_8.wav"), -20.0, 0.5);
    const test::WavFile decoded = test::ParseWav(test::ReadBytes(Sounds() / "fm_pl_8.wav"));
    EXPECT_EQ(decoded.sampleRate, 22050u) << "at the source's own rate";
    EXPECT_EQ(decoded.bitsPerSample, 16);

    // A file that holds no audio still says what it always said, and changes nothing.
    const DialogState broken = InstallByDoubleClick("not audio.mp3", "9");
    EXPECT_TRUE(broken.openAfterConfirm);
    EXPECT_FALSE(fs::exists(Sounds() / "fm_pl_9.wav"));
    ExpectOnlyMessage(TextKey::DecodingFailed, MessageIcon::Error);
    // The settings file is read only after the program has ended and saved it; the target must
    // come back as it was written.
    Stop();
    EXPECT_NE(test::ReadBytes(program / "settings.ini").find("\r\nLoudness=-20\r\n"),
              std::string::npos);
}

// An install says on the main window's status line what it did, a replacement that Undo takes
// it back, while the dialog still closes without a box.
TEST_F(InstallRoad, TheStatusLineSaysWhatTheInstallDid) {
    auto* status = Find<QLabel>("statusLabel");
    EXPECT_EQ(status->text(), "");
    InstallByDoubleClick("chant.wav", "9");
    EXPECT_EQ(status->text(), "Installed player 9");
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(Window().rect().contains(status->geometry())) << "inside the window";
    // The same ID with another source, so the text has to speak of a replacement where the first
    // install had none.
    InstallByDoubleClick("other.wav", "9");
    EXPECT_EQ(status->text(),
              "Installed player 9 (replaced the chant before; Undo in the chants "
              "window takes it back)");
    EXPECT_TRUE(messages.shown.empty());
}

// With a target saved, the dialog says it levels the chant; the switch clicked off installs the
// file as it is and turns the setting off for good.
TEST_F(InstallRoad, TheLevellingSwitchInstallsAsItIsAndTurnsTheSettingOff) {
    Stop();
    music.Write("level.wav", test::ToneWav(3, 0.5));
    WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n" +
                  "Loudness=-20\r\n");
    Start();
    Folders()->MoveTo(music.path());
    auto* levelling = Find<QCheckBox>("levellingCheck");
    QString shownText;
    bool wholeTextShown = false;
    InstallByDoubleClick("level.wav", "7", [&] {
        // Stays empty if the switch is hidden or off, so a single comparison below covers its
        // visibility, its state and its text.
        shownText = levelling->isVisible() && levelling->isChecked() ? levelling->text() : "";
        // The switch has to lie inside the dialog and be at least as wide as it asks to be, or
        // part of its text would be cut off.
        wholeTextShown = Dialog().rect().contains(levelling->geometry()) &&
                         levelling->width() >= levelling->sizeHint().width();
        QTest::mouseClick(levelling, Qt::LeftButton);
        // The click can take the focus, so it is given back before Enter is sent to the ID edit.
        IdEdit()->setFocus();
    });
    EXPECT_EQ(shownText, "Levelled to -20.0 LUFS on the way in");
    EXPECT_TRUE(wholeTextShown);
    EXPECT_TRUE(test::ReadBytes(Sounds() / "fm_pl_7.wav") == test::ReadBytes(music / "level.wav"))
        << "copied as it is";
    // Starts true, so the check fails too if the second dialog never opens.
    bool shownAgain = true;
    InstallByDoubleClick("chant.wav", "8", [&] { shownAgain = levelling->isVisible(); });
    EXPECT_FALSE(shownAgain);
    EXPECT_EQ(Dialog().size(), QSize(183, 107)) << "the designed size without the switch";
    Stop();
    // One click has to last: the next dialog comes without the switch, and the saved settings no
    // longer hold the target.
    EXPECT_EQ(test::ReadBytes(program / "settings.ini").find("Loudness=-20"), std::string::npos);
}

TEST_F(InstallRoad, MainWindowIsDisabledWhileTheDialogIsOpen) {
    // Starts true, so a dialog that never opens fails the test instead of passing it.
    bool enabledWhileOpen = true;
    // With an empty ID the dialog survives Enter and goes away by its close box, so this also
    // covers the main window coming back after a cancelled install.
    InstallByDoubleClick("chant.wav", "", [&] { enabledWhileOpen = Window().isEnabled(); });
    EXPECT_FALSE(enabledWhileOpen);
    EXPECT_TRUE(Window().isEnabled());
}

TEST_F(InstallRoad, NameInAnOldCodePageIsShownAndInstalledAsStored) {
    ASSERT_TRUE(FileNames().contains(QString::fromUtf8("Гимн.wav")))
        << FileNames().join(", ").toStdString();
    // The item is found by the readable name, while the file on disk still carries the
    // Windows-1251 bytes. The program has to open it by those stored bytes, since the text it
    // shows would lead to no file.
    const DialogState dialog = InstallByDoubleClick(QString::fromUtf8("Гимн.wav"), "12");
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_12.wav"),
              test::ReadBytes(PathFromUtf8(test::CorpusFile("long22k-mono.wav"))));
}

}  // namespace
}  // namespace stadivox
