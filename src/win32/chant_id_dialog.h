#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "core/chant_install.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "core/settings.h"
#include "win32/encoding_progress.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

// Asks for the game's ID of a player or a team and installs the chosen file as that one's
// chant: the user types the ID, chooses player or team, and confirms with the button or with
// Enter anywhere in the dialog. Created once at start-up, hidden, and shown modally for each
// chant. The chosen kind stays between showings; the ID is cleared whenever the dialog closes
// and opens with the keyboard in it; once it closes, the keyboard goes back to the owner. The ID
// edit takes digits only, ten at most; a paste that would leave anything else is refused whole.
class ChantIdDialog {
public:
    ChantIdDialog(HWND owner, MessageService& messages, const LanguageTexts& texts);
    ChantIdDialog(const ChantIdDialog&) = delete;
    ChantIdDialog& operator=(const ChantIdDialog&) = delete;
    ~ChantIdDialog();

    HWND hwnd() const { return dialog_; }
    HWND Control(int id) const { return ::GetDlgItem(dialog_, id); }
    bool IsShown() const { return showing_; }
    const EncodingProgress& progress() const { return progress_; }

    void SetCaptions(const LanguageTexts& texts);

    // Shows the dialog modally for one chant of `source` (UTF-8, as stored on disk) into `game`
    // and returns when it closes. The owner stays disabled until then. With the loudness on, the
    // chant is levelled on its way in.
    void AskAndInstall(std::string source, GameFolder game, LoudnessSetting loudness = {});

    // Every way of closing comes here. While a chant is being installed the close waits until
    // the installation has ended: it never stops halfway.
    void RequestClose();

    INT_PTR HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // The ID edit's own messages: typed characters and pastes.
    LRESULT HandleControlMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls(HWND dialog);
    void InstallTypedChant();
    ChantKind ChosenKind() const;
    void CentreOnDesktop();
    // Whether the edit may take `inserted` in place of its selection.
    bool AcceptsInsertion(HWND edit, std::wstring_view inserted) const;

    HWND owner_;
    MessageService& messages_;
    const LanguageTexts& texts_;
    std::unique_ptr<WindowFonts> fonts_;
    HWND dialog_ = nullptr;
    EncodingProgress progress_;
    std::string source_;
    std::optional<GameFolder> game_;
    LoudnessSetting loudness_;
    bool showing_ = false;
    bool closeRequested_ = false;
};

}  // namespace stadivox::win32
