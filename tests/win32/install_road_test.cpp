// The whole road of an installation in the Windows program, as a user walks it: a click on a
// file, a double click, the ID dialog, digits, Enter, and what ends up on disk; and every error
// on that road.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "app/window_texts.h"
#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"
#include "program_fixture.h"
#include "tone_wav.h"
#include "wav_file.h"
#include "win32/wide_text.h"

namespace stadivox {
namespace {

using namespace win32;
using test::Text;

// Each test gets its own copy of this fixture: a made-up game folder, a folder of music and a
// program already started on both. Tests that need other settings call Stop, write the settings
// anew and call Start again.
class InstallRoad : public test::ProgramFixture {
protected:
    // The settings must be on disk before Start, and the file list can be moved to the music
    // folder only once the program runs. The members declared at the end of the class are already
    // constructed when this body begins.
    InstallRoad() {
        game.Write("FM 2009\\data\\match events\\match_sounds.cfg", test::kRealisticList);
        fs::create_directories(game / "FM 2009\\data\\sounds");
        music.Write("chant.wav", Corpus("tone44k.wav"));
        music.Write("other.wav", Corpus("long8k-mono.wav"));
        // These bytes are no playable sound. A test that only needs the ID dialog open can pick
        // this file, since confirming it installs nothing and shows no message.
        music.Write("LOUD.WAV", "RIFF upper case");
        music.Write("deep.wav", Corpus("pcm-24-mono.wav"));
        music.Write("song.mp3", Corpus("mono-22k-mpeg2.mp3"));
        // Plain text under an MP3 name, so the dialog opens as for any song and the failure comes
        // only at decoding.
        music.Write("not audio.mp3", "SOUND_PLAYER_CHANT");
        // Long enough that the windows handle messages many times while it is decoded.
        const std::string speech = Corpus("stereo-44k-cbr.mp3");
        music.Write("long.mp3", speech + speech + speech + speech + speech + speech);
        music.Write("Гимн.wav", Corpus("long22k-mono.wav"));
        WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") + "\r\nPlaySample=0\r\n");
        Start();
        Main().folderList().MoveTo(music.path());
    }

    static std::string Corpus(const std::string& name) {
        return test::ReadBytes(PathFromUtf8(test::CorpusFile(name)));
    }

    // What was seen while the dialog was up; by the time the helper returns, the dialog is closed.
    // If it never opened, the defaults stay, so a false openAfterConfirm proves a close only when
    // opened is true.
    struct DialogState {
        bool opened = false;
        bool openAfterConfirm = false;
        std::string idAfterConfirm;
    };

    // Double-clicks a file; while the ID dialog is open (it runs its own loop), types `id` and
    // presses Enter, then closes the dialog with its close box if it is still open.
    DialogState InstallByDoubleClick(
        const std::string& file, const std::wstring& id,
        const std::function<void()>& beforeEnter = [] {}) {
        DialogState state;
        // The watch has to exist before the double click, because that call does not return until
        // the dialog's loop ends. The callback fills the state by reference from inside that loop.
        const test::WhenReady watch([this] { return Dialog().IsShown(); },
                                    [&] {
                                        state.opened = true;
                                        test::Type(IdEdit(), id);
                                        // Runs with the ID already typed and Enter not yet given:
                                        // the place to flip a switch, delete the source file or
                                        // inspect the open dialog.
                                        beforeEnter();
                                        // The whole installation, decoding included, runs inside
                                        // this call, so the lines after it read its result. Other
                                        // watches can fire meanwhile, which is how tests look at
                                        // the progress window.
                                        test::Type(IdEdit(), L"\r");
                                        state.openAfterConfirm = Dialog().IsShown();
                                        // Read before the close box is used, because closing that
                                        // way clears the edit.
                                        state.idAfterConfirm = Text(IdEdit());
                                        // A dialog kept open by an error would go on running its
                                        // loop, and the double click below would never return.
                                        if (Dialog().IsShown()) {
                                            ::SendMessageW(Dialog().hwnd(), WM_SYSCOMMAND, SC_CLOSE,
                                                           0);
                                        }
                                    });
        const int index = test::FindItem(Files(), file);
        // The fatal ASSERT form returns without a value and works only in void functions, so this
        // helper has to use EXPECT.
        EXPECT_GE(index, 0) << file;
        test::DoubleClickItem(Files(), index);
        // Handles what is still queued, so that the caller's checks see the settled state.
        test::ProcessMessages();
        return state;
    }

    HWND IdEdit() const { return DialogControl(kIdEditId); }
    // Reads the file from disk at each call, so a test can keep an earlier result and compare it
    // with a later one.
    std::string List() const {
        return test::ReadBytes(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    }
    // Stays on the FM 2009 folder even when a test types another game folder into the main window.
    fs::path Sounds() const { return game / "FM 2009\\data\\sounds"; }
    void ExpectOnlyMessage(TextKey key, MessageIcon icon) const {
        messages.ExpectOnly(key, icon, Main().texts());
    }

    test::TempFolder game;
    test::TempFolder music;
};

// The ID is treated as text, not as a number: 007 gives fm_pl_007.wav, where a number would give
// fm_pl_7.wav.
TEST_F(InstallRoad, WavForAPlayerKeepsTheIdsZeros) {
    const DialogState dialog = InstallByDoubleClick("chant.wav", L"007");
    EXPECT_TRUE(dialog.opened);
    EXPECT_FALSE(dialog.openAfterConfirm);
    // A successful installation leaves the edit empty for the next file.
    EXPECT_EQ(Text(IdEdit()), "");
    // Compared with == inside EXPECT_TRUE so that a failure does not print two whole sound files.
    EXPECT_TRUE(test::ReadBytes(Sounds() / "fm_pl_007.wav") ==
                test::ReadBytes(music / "chant.wav"));
    // The old list must survive byte for byte, with the new entry after it between line breaks.
    // The entry spells the name with FM_ while the file on disk starts with fm_.
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_007\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(::IsWindowEnabled(Window())) << "the action has ended";
}

// The progress window shows its whole title in its title bar and offers no close box: a
// decoding is never stopped halfway.
TEST_F(InstallRoad, ProgressWindowShowsItsWholeTitleAndNoCloseBox) {
    // The results are gathered in variables because the progress window is gone when the
    // installation returns; they are judged afterwards.
    bool seen = false;
    LONG_PTR style = 0;
    int width = 0;
    int title = 0;
    const test::WhenReady watch(
        [this] { return Dialog().progress().window() != nullptr; },
        [&] {
            const HWND window = Dialog().progress().window();
            seen = true;
            style = ::GetWindowLongPtrW(window, GWL_STYLE);
            RECT outer{};
            ::GetWindowRect(window, &outer);
            width = outer.right - outer.left;
            NONCLIENTMETRICSW metrics{};
            // Windows uses this size to tell which version of the structure it is given, and the
            // call fails if it is not set.
            metrics.cbSize = sizeof metrics;
            ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
            // The title is measured in the system's font for small captions; the width in another
            // font would say nothing about whether this title bar cuts it.
            const HFONT font = ::CreateFontIndirectW(&metrics.lfSmCaptionFont);
            const HDC dc = ::GetDC(window);
            // The former font is kept and selected back before the clean-up, since a font must not
            // be deleted while a device context still holds it.
            const HGDIOBJ before = ::SelectObject(dc, font);
            const std::wstring caption = Wide(kEncodingCaption);
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
            ::SelectObject(dc, before);
            ::ReleaseDC(window, dc);
            ::DeleteObject(font);
            // A fresh window context uses the MM_TEXT mapping, where one unit is one pixel, so
            // this compares directly with the window's width.
            title = extent.cx;
        });
    InstallByDoubleClick("long.mp3", L"5");
    ASSERT_TRUE(seen);
    EXPECT_EQ(style & WS_SYSMENU, 0) << "no system menu, so no close box";
    // The room beyond the text must exceed two small caption buttons: with a title of 150 pixels
    // and buttons of 17, the window has to be wider than 184.
    EXPECT_GT(width, title + 2 * ::GetSystemMetrics(SM_CXSMSIZE)) << "the title is not cut";
}

TEST_F(InstallRoad, Mp3ForATeamAndTheKindStaysChosen) {
    bool progressShown = false;
    // This watch lives alongside the one inside the helper and fires while that one's callback is
    // still waiting for Enter to be handled.
    const test::WhenReady watch(
        [this] { return Dialog().progress().window() != nullptr; },
        [&] { progressShown = Text(Dialog().progress().window()) == kEncodingCaption; });
    const DialogState dialog = InstallByDoubleClick(
        "long.mp3", L"45", [this] { test::Click(DialogControl(kTeamSwitchId)); });
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_TRUE(progressShown) << "the progress window with its caption";
    // Also needed by the other watches: they take a non-null window as the sign that work is under
    // way.
    EXPECT_EQ(Dialog().progress().window(), nullptr) << "gone at the end";
    const test::WavFile wav = test::ParseWav(test::ReadBytes(Sounds() / "fm_tm_45.wav"));
    EXPECT_EQ(wav.sampleRate, 44100u);
    EXPECT_EQ(wav.channels, 2);
    // FM_tm_45 is listed already: the list stays as it was.
    EXPECT_EQ(List(), test::kRealisticList);

    // No switch is clicked this time, so the kind comes from the installation before. Had it gone
    // back to player, the file would be fm_pl_46.wav.
    InstallByDoubleClick("chant.wav", L"46");
    EXPECT_TRUE(fs::exists(Sounds() / "fm_tm_46.wav")) << "the team switch stayed checked";
}

TEST_F(InstallRoad, WavTheGameCannotPlayGoesInConvertedAndIsSaidSo) {
    // The message here is a notice and not a failure: the dialog closes and the file is in place,
    // brought to 16 bits per sample.
    const DialogState dialog = InstallByDoubleClick("deep.wav", L"12");
    EXPECT_FALSE(dialog.openAfterConfirm);
    const test::WavFile wav = test::ParseWav(test::ReadBytes(Sounds() / "fm_pl_12.wav"));
    EXPECT_EQ(wav.bitsPerSample, 16);
    // A box the program adds carries its name, never the system's "Error".
    messages.ExpectOnly(TextKey::WavConverted, MessageIcon::Information, Main().texts(),
                        "Stadivox");
}

// With "match the game" saved in the settings, a chant is levelled on its way in to the median
// of the game's chants, with the progress window shown; the setting is saved again at the end.
TEST_F(InstallRoad, SavedLoudnessLevelsTheChantToTheGamesOnItsWayIn) {
    // The program writes its settings when it ends, so it is stopped before they are replaced;
    // otherwise it could overwrite the new ones.
    Stop();
    // Three equal tones have their common loudness as the median, which lets the check below
    // compare with the first of them alone.
    for (const char* chant : {"fm_pl_1.wav", "fm_pl_2.wav", "fm_pl_3.wav"}) {
        game.Write(std::string("FM 2009\\data\\sounds\\") + chant, test::ToneWav(1, 0.1));
    }
    music.Write("tone.wav", test::ToneWav(3, 0.7));
    WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") +
                  "\r\nPlaySample=0\r\nLoudness=game\r\n");
    Start();
    Main().folderList().MoveTo(music.path());
    // An unreadable file is recorded as a failure and measured as an empty sound, so the test goes
    // on. Both the measurement and its integrated value may be absent; the result is then 0.0.
    const auto lufsOf = [](const fs::path& file) {
        const auto sound = audio::ReadPcmSound(Utf8FromPath(file));
        EXPECT_TRUE(sound.has_value()) << Utf8FromPath(file);
        const auto loudness = audio::MeasureLoudness(sound.value_or(audio::PcmSound{}));
        return loudness && loudness->integrated ? *loudness->integrated : 0.0;
    };
    bool progressShown = false;
    // The progress window belongs to levelling as well as to MP3 decoding: the source here is a
    // WAV file.
    const test::WhenReady watch(
        [this] { return Dialog().progress().window() != nullptr; },
        [&] { progressShown = Text(Dialog().progress().window()) == kEncodingCaption; });
    const DialogState dialog = InstallByDoubleClick("tone.wav", L"7");
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_TRUE(progressShown);
    EXPECT_NEAR(lufsOf(Sounds() / "fm_pl_7.wav"), lufsOf(Sounds() / "fm_pl_1.wav"), 0.5);
    // The three chants put straight into the folder get no entries; only the installed one is
    // added.
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_7\", 0, 1, 2, 0\r\n");
    EXPECT_TRUE(messages.shown.empty());
    // The settings file is checked only after the program has ended. The line breaks on both sides
    // in the search make sure the whole line is matched.
    CloseAndRunToTheEnd();
    EXPECT_NE(test::ReadBytes(program / "settings.ini").find("\r\nLoudness=game\r\n"),
              std::string::npos);
}

TEST_F(InstallRoad, SameIdAgainReplacesTheFileAndKeepsTheList) {
    InstallByDoubleClick("chant.wav", L"9");
    // Taken after the first installation, so it already holds the entry for 9; equality after the
    // second one shows that no duplicate was added.
    const std::string list = List();
    InstallByDoubleClick("other.wav", L"9");
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_9.wav"), test::ReadBytes(music / "other.wav"));
    EXPECT_EQ(List(), list);
}

// An install says on the main window's status line what it did, a replacement that Undo takes
// it back, while the dialog still closes without a box.
TEST_F(InstallRoad, TheStatusLineSaysWhatTheInstallDid) {
    const HWND status = Control(kStatusLineId);
    EXPECT_EQ(Text(status), "");
    InstallByDoubleClick("chant.wav", L"9");
    EXPECT_EQ(Text(status), "Installed player 9");
    EXPECT_TRUE(::IsWindowVisible(status));
    // The same ID with another file is what turns the plain sentence into the one about a
    // replacement.
    InstallByDoubleClick("other.wav", L"9");
    EXPECT_EQ(Text(status),
              "Installed player 9 (replaced the chant before; Undo in the chants "
              "window takes it back)");
    EXPECT_TRUE(messages.shown.empty());
}

// With a target saved, the dialog says it levels the chant; the switch clicked off installs the
// file as it is and turns the setting off for good.
TEST_F(InstallRoad, TheLevellingSwitchInstallsAsItIsAndTurnsTheSettingOff) {
    Stop();
    music.Write("level.wav", test::ToneWav(3, 0.5));
    WriteSettings("FMPath=" + Utf8FromPath(game / "FM 2009") +
                  "\r\nPlaySample=0\r\nLoudness=-20\r\n");
    Start();
    Main().folderList().MoveTo(music.path());
    // Fetched after the second Start, because the controls of the stopped program are not those of
    // the new one.
    const HWND levelling = DialogControl(kLevellingSwitchId);
    std::string shownText;
    bool wholeSwitchInside = false;
    // The switch is read and measured first and clicked off last, just before the helper gives
    // Enter.
    InstallByDoubleClick("level.wav", L"7", [&] {
        // One string carries three checks: it stays empty if the switch is hidden or unchecked, so
        // the comparison below fails in those cases too.
        shownText =
            ::IsWindowVisible(levelling) && test::IsChecked(levelling) ? Text(levelling) : "";
        RECT client{};
        ::GetClientRect(Dialog().hwnd(), &client);
        // The control's rectangle comes in screen coordinates; it is mapped as two corner points
        // into the dialog's client area, which starts at 0, 0, so its right and bottom can be
        // compared with the client size.
        RECT placed{};
        ::GetWindowRect(levelling, &placed);
        ::MapWindowPoints(nullptr, Dialog().hwnd(), reinterpret_cast<POINT*>(&placed), 2);
        wholeSwitchInside = placed.right <= client.right && placed.bottom <= client.bottom;
        test::Click(levelling);
    });
    EXPECT_EQ(shownText, "Levelled to -20.0 LUFS on the way in");
    EXPECT_TRUE(wholeSwitchInside);
    EXPECT_TRUE(test::ReadBytes(Sounds() / "fm_pl_7.wav") == test::ReadBytes(music / "level.wav"))
        << "copied as it is";
    // Starts as true so that a callback that never runs fails the test.
    bool shownAgain = true;
    RECT client{};
    // A second installation in the same run shows that the setting went off at once: the switch is
    // hidden and the dialog is back to its smaller size.
    InstallByDoubleClick("chant.wav", L"8", [&] {
        shownAgain = ::IsWindowVisible(levelling);
        ::GetClientRect(Dialog().hwnd(), &client);
    });
    EXPECT_FALSE(shownAgain);
    const UINT dpi = DpiOf(Dialog().hwnd());
    EXPECT_EQ(client.right, Scale(183, dpi)) << "the designed size without the switch";
    EXPECT_EQ(client.bottom, Scale(107, dpi));
    // The saved file is what tells whether the target is gone for good, and it is read after the
    // program has ended.
    CloseAndRunToTheEnd();
    EXPECT_EQ(test::ReadBytes(program / "settings.ini").find("Loudness=-20"), std::string::npos);
}

TEST_F(InstallRoad, UpperCaseExtensionInstallsNothingAndCloses) {
    const DialogState dialog = InstallByDoubleClick("LOUD.WAV", L"9");
    EXPECT_TRUE(dialog.opened);
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(test::ListFolder(Sounds()), "");
    EXPECT_EQ(List(), test::kRealisticList);
}

TEST_F(InstallRoad, EmptyIdKeepsTheDialogOpen) {
    // Nothing is typed, so the helper gives Enter on an empty edit and afterwards closes the
    // dialog itself.
    const DialogState dialog = InstallByDoubleClick("chant.wav", L"");
    EXPECT_TRUE(dialog.openAfterConfirm);
    ExpectOnlyMessage(TextKey::IdMissing, MessageIcon::Information);
    // The check above goes by the text's key; this one pins the English wording.
    EXPECT_EQ(messages.shown[0].text, "Please type the player's or the team's ID.");
}

TEST_F(InstallRoad, MissingListIsReportedAndTheDialogCloses) {
    fs::remove(game / "FM 2009\\data\\match events\\match_sounds.cfg");
    const DialogState dialog = InstallByDoubleClick("chant.wav", L"9");
    // Unlike an empty ID, a missing list cannot be put right in the dialog, so the dialog closes,
    // and no sound file is left behind.
    EXPECT_FALSE(dialog.openAfterConfirm);
    ExpectOnlyMessage(TextKey::ListMissing, MessageIcon::Information);
    EXPECT_EQ(test::ListFolder(Sounds()), "");
}

TEST_F(InstallRoad, FailedCopyKeepsTheDialogAndTheId) {
    // The file is removed after the dialog has opened and before Enter, so the failure falls on
    // the copy and not on choosing the file.
    const DialogState dialog =
        InstallByDoubleClick("other.wav", L"9", [this] { fs::remove(music / "other.wav"); });
    EXPECT_TRUE(dialog.openAfterConfirm);
    // The ID survives the failure, so the user can try again without typing it.
    EXPECT_EQ(dialog.idAfterConfirm, "9");
    EXPECT_EQ(Text(IdEdit()), "") << "the close box cleared it";
    ExpectOnlyMessage(TextKey::CopyFailed, MessageIcon::Error);
    EXPECT_EQ(test::ListFolder(Sounds()), "");
}

TEST_F(InstallRoad, FileThatIsNoMp3GivesErrorToWaw) {
    const DialogState dialog = InstallByDoubleClick("not audio.mp3", L"9");
    EXPECT_TRUE(dialog.openAfterConfirm);
    EXPECT_EQ(dialog.idAfterConfirm, "9");
    ExpectOnlyMessage(TextKey::DecodingFailed, MessageIcon::Error);
    EXPECT_EQ(test::ListFolder(Sounds()), "");
    // A failed decoding must not leave an entry for a sound that does not exist.
    EXPECT_EQ(List(), test::kRealisticList);
}

TEST_F(InstallRoad, MissingGameFolderIsReportedWithoutTheDialog) {
    // A path that does not exist, text that is no path, and an empty edit must all end the same
    // way, before any dialog.
    for (const std::string& folder :
         {Utf8FromPath(game / "gone"), std::string("not a path at all"), std::string()}) {
        // Messages pile up across the rounds, and the check accepts only a single one.
        messages.shown.clear();
        test::SetText(Control(kGameFolderEditId), folder);
        const DialogState dialog = InstallByDoubleClick("chant.wav", L"9");
        EXPECT_FALSE(dialog.opened) << folder;
        ExpectOnlyMessage(TextKey::GameFolderMissing, MessageIcon::Warning);
    }
    // A missing game folder is reported and never created, while a missing sounds folder inside an
    // existing game is made.
    EXPECT_FALSE(fs::exists(game / "gone"));
}

TEST_F(InstallRoad, MissingSoundsFolderIsCreated) {
    fs::remove_all(game / "FM 2009\\data\\sounds");
    // The closing backslash checks on the way that a folder typed with one still leads to the same
    // place.
    test::SetText(Control(kGameFolderEditId), Utf8FromPath(game / "FM 2009") + "\\");
    const DialogState dialog = InstallByDoubleClick("chant.wav", L"3");
    EXPECT_TRUE(dialog.opened);
    EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_3.wav"));
}

TEST_F(InstallRoad, SoundsFolderThatCannotBeCreatedIsReported) {
    // The game folder itself exists, so the first check passes; data being a file makes it
    // impossible to create data\sounds under it.
    game.Write("Other\\data", "a file where the folder should be");
    test::SetText(Control(kGameFolderEditId), Utf8FromPath(game / "Other"));
    const DialogState dialog = InstallByDoubleClick("chant.wav", L"3");
    EXPECT_FALSE(dialog.opened);
    ExpectOnlyMessage(TextKey::SoundsFolderNotMade, MessageIcon::Error);
}

TEST_F(InstallRoad, IdEditTakesTenDigitsOnly) {
    // All the steps run inside the open dialog, with nothing typed by the helper beforehand.
    InstallByDoubleClick("LOUD.WAV", L"", [this] {
        // Typing is filtered character by character: the letter, the space, the minus and the
        // point drop out and 1, 2 and 3 stay.
        test::Type(IdEdit(), L"1a -2.3");
        EXPECT_EQ(Text(IdEdit()), "123");
        test::Type(IdEdit(), L"\b");
        EXPECT_EQ(Text(IdEdit()), "12");
        // Two digits are there and nine more are typed, eleven in all; the last 1 is dropped.
        test::Type(IdEdit(), L"345678901");
        EXPECT_EQ(Text(IdEdit()), "1234567890") << "an eleventh digit does not enter";
        test::SetText(IdEdit(), "");
        // Pasting bypasses the typed characters, so it needs its own checks. It is all or nothing:
        // 12x4 does not become 124.
        test::SetClipboardText(L"12x4");
        ::SendMessageW(IdEdit(), WM_PASTE, 0, 0);
        EXPECT_EQ(Text(IdEdit()), "") << "a paste with a letter is refused whole";
        test::SetClipboardText(L"0042");
        ::SendMessageW(IdEdit(), WM_PASTE, 0, 0);
        EXPECT_EQ(Text(IdEdit()), "0042");
        // Four digits are present and seven are pasted, which would make eleven, so the edit keeps
        // 0042 instead of taking the first six.
        test::SetClipboardText(L"1234567");
        ::SendMessageW(IdEdit(), WM_PASTE, 0, 0);
        EXPECT_EQ(Text(IdEdit()), "0042") << "a paste past ten digits is refused whole";
        // Emptied so that the helper's Enter ends in the message about a missing ID.
        test::SetText(IdEdit(), "");
    });
    ExpectOnlyMessage(TextKey::IdMissing, MessageIcon::Information);
}

// Enter as the keyboard gives it, through the dialog's own loop; Escape does not close it.
TEST_F(InstallRoad, EnterInTheIdEditInstallsAndEscapeDoesNotClose) {
    struct {
        bool openAfterEscape = false;
        bool installedByEnter = false;
    } seen;
    // The keys are posted to the queue, so they pass through the dialog's message loop; characters
    // sent straight to the edit, as the helper does, would not test that loop.
    const test::WhenReady escape([this] { return Dialog().IsShown(); },
                                 [this] {
                                     test::Type(IdEdit(), L"31");
                                     test::PostKey(IdEdit(), VK_ESCAPE);
                                 });
    // The order rests on escape.done(): Enter follows only after the first watch has finished. Had
    // Escape closed the dialog, this watch would not fire and both flags would stay false.
    const test::WhenReady enter([&] { return escape.done() && Dialog().IsShown(); },
                                [&] {
                                    // By now the dialog's loop has handled Escape.
                                    seen.openAfterEscape = Dialog().IsShown();
                                    test::PostKey(IdEdit(), VK_RETURN);
                                });
    test::DoubleClickItem(Files(), test::FindItem(Files(), "chant.wav"));
    // A posted key is handled after the callback returns, so the file is looked for here, once the
    // double click has come back from the dialog's loop.
    seen.installedByEnter = fs::exists(Sounds() / "fm_pl_31.wav");
    EXPECT_TRUE(seen.openAfterEscape);
    EXPECT_TRUE(seen.installedByEnter);
    EXPECT_FALSE(Dialog().IsShown());
}

TEST_F(InstallRoad, DialogHasItsDesignAndCaptions) {
    // The upper-case file opens the dialog without installing anything; all checks need the dialog
    // on screen.
    InstallByDoubleClick("LOUD.WAV", L"1", [this] {
        EXPECT_EQ(Text(Dialog().hwnd()), kIdDialogCaption);
        EXPECT_EQ(Text(DialogControl(kIdLabelId)), kIdLabelText);
        EXPECT_EQ(::GetFocus(), IdEdit());
        // The dialog runs its own loop, so the main window has to be disabled for it to be modal.
        EXPECT_FALSE(::IsWindowEnabled(Window())) << "the main window takes no input";
        const UINT dpi = DpiOf(Dialog().hwnd());
        RECT client{};
        ::GetClientRect(Dialog().hwnd(), &client);
        EXPECT_EQ(client.right, Scale(183, dpi));
        EXPECT_EQ(client.bottom, Scale(107, dpi));
        RECT window{};
        ::GetWindowRect(Dialog().hwnd(), &window);
        // Whole-number halving can lose a pixel: on a screen 1920 wide, a window from 865 to 1054
        // gives 959 against 960.
        EXPECT_NEAR((window.left + window.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1)
            << "centred on the desktop";
    });
}

TEST_F(InstallRoad, LanguageSwitchRenamesTheDialogsButtonsOnly) {
    test::Click(Control(kRussianSwitchId));
    // The dialog is not open here: its controls exist and follow the language switch even while it
    // is hidden.
    EXPECT_EQ(Text(DialogControl(kPlayerSwitchId)), "Игрок");
    EXPECT_EQ(Text(DialogControl(kTeamSwitchId)), "Команда");
    EXPECT_EQ(Text(DialogControl(kInstallButtonId)), "Установить кричалку!");
    // The dialog's caption stays English under Russian, while the path label of the main window
    // changes.
    EXPECT_EQ(Text(Dialog().hwnd()), "Enter ID");
    EXPECT_EQ(PathLabel(), "Путь к ФМ 2009");
    test::Click(Control(kEnglishSwitchId));
    EXPECT_EQ(Text(DialogControl(kInstallButtonId)), "Install the chant!");
    EXPECT_EQ(Text(DialogControl(kIdLabelId)), "ID:");
}

// A close request while an MP3 file is decoded waits for the end of the installation, the main
// window stays disabled meanwhile, and a game folder typed meanwhile is not used.
TEST_F(InstallRoad, CloseDuringDecodingFinishesTheActionInOneGame) {
    // A second complete game, so an installation that read the folder edit again halfway would
    // succeed there and show up in the last checks.
    test::TempFolder other;
    other.Write("data\\match events\\match_sounds.cfg", test::kRealisticList);
    fs::create_directories(other / "data\\sounds");
    struct {
        bool mainWindowEnabled = true;
        bool dialogShownAfterClose = false;
    } midway;
    const test::WhenReady watch([this] { return Dialog().progress().window() != nullptr; },
                                [&] {
                                    // All of this happens during the decoding. The close is sent,
                                    // not posted, so it has been handled by the time the next line
                                    // asks whether the dialog is still shown.
                                    midway.mainWindowEnabled = ::IsWindowEnabled(Window());
                                    ::SendMessageW(Dialog().hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
                                    midway.dialogShownAfterClose = Dialog().IsShown();
                                    test::SetText(Control(kGameFolderEditId),
                                                  Utf8FromPath(other.path()));
                                });
    const DialogState dialog = InstallByDoubleClick("long.mp3", L"77");

    // If the watch never fired, the values in midway are only defaults and the checks below would
    // mean nothing.
    ASSERT_TRUE(watch.done()) << "the decoding never handled messages";
    EXPECT_FALSE(midway.mainWindowEnabled);
    EXPECT_TRUE(midway.dialogShownAfterClose) << "the close waited";
    // The state is read before the helper's own closing, so the dialog was closed by the request
    // that had waited.
    EXPECT_FALSE(dialog.openAfterConfirm) << "and closed the dialog at the end";
    EXPECT_TRUE(::IsWindowEnabled(Window()));
    EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_77.wav"));
    EXPECT_EQ(List(), std::string(test::kRealisticList) +
                          "\r\nSOUND_PLAYER_CHANT, \"FM_pl_77\", 0, 1, 2, 0\r\n");
    EXPECT_EQ(test::ListFolder(other / "data\\sounds"), "");
    EXPECT_EQ(test::ReadBytes(other / "data\\match events\\match_sounds.cfg"),
              test::kRealisticList);
    EXPECT_TRUE(messages.shown.empty());
}

// Closing the main window while a chant is decoded ends the program only once it is installed.
TEST_F(InstallRoad, ClosingTheProgramDuringDecodingWaitsForTheInstallation) {
    // The handle is kept from the start, because the window is expected to be destroyed by the
    // time it is checked.
    const HWND window = Window();
    // Posted, so the close arrives through the message handling that goes on during decoding, as a
    // user's click would.
    const test::WhenReady watch([this] { return Dialog().progress().window() != nullptr; },
                                [window] { ::PostMessageW(window, WM_CLOSE, 0, 0); });
    InstallByDoubleClick("long.mp3", L"78");
    ASSERT_TRUE(watch.done());
    EXPECT_TRUE(fs::exists(Sounds() / "fm_pl_78.wav"));
    EXPECT_NE(List().find("FM_pl_78"), std::string::npos);
    EXPECT_FALSE(::IsWindow(window)) << "closed once the installation ended";
    MSG quit{};
    // PM_NOREMOVE only looks: the quit message stays in the queue for the loop it is meant for.
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "and the program's loop is asked to end";
    Stop();
    EXPECT_NE(test::ReadBytes(program / "settings.ini").find("FMPath="), std::string::npos);
}

TEST_F(InstallRoad, CyrillicNameIsShownAndInstalled) {
    // The name travels as UTF-8 to the list item and as UTF-16 to the file system; the installed
    // bytes are compared with the corpus original, not with the copy in the music folder.
    const DialogState dialog = InstallByDoubleClick("Гимн.wav", L"12");
    EXPECT_FALSE(dialog.openAfterConfirm);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(test::ReadBytes(Sounds() / "fm_pl_12.wav"), Corpus("long22k-mono.wav"));
}

}  // namespace
}  // namespace stadivox
