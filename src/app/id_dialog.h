#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "app/language_texts.h"
#include "app/message.h"
#include "core/chant.h"
#include "core/chant_install.h"
#include "core/game_folder.h"
#include "core/settings.h"

namespace stadivox {

// What the ID dialog's flow needs of the shell's dialog and its controls.
class IdDialogView {
public:
    virtual ~IdDialogView() = default;

    virtual std::string TypedId() const = 0;
    virtual ChantKind ChosenKind() const = 0;
    // The captions of the kind switches and the install button.
    virtual void ShowCaptions(const LanguageTexts& texts) = 0;
    virtual void ClearId() = 0;
    // The switch that says every install is levelled on its way in: shown checked with `line`
    // as its caption, or hidden while the setting levels nothing.
    virtual void ShowLevelling(const std::optional<std::string>& line) = 0;
    // Whether the levelling switch is still checked.
    virtual bool LevellingKept() const = 0;
    // Shows the dialog modally with the keyboard in the ID, and returns once Close has been
    // called.
    virtual void ShowModal() = 0;
    // Ends the modal showing.
    virtual void Close() = 0;
    // Runs `work` on a worker thread with the progress window shown, its bar busy, while the
    // windows serve their events.
    virtual void RunAside(const std::function<void()>& work) = 0;
    // Decodes `source` into the WAV file `target` with the progress window shown.
    virtual std::expected<void, std::string> Decode(const std::string& source,
                                                    const std::string& target) = 0;
    // After a message box over the open dialog has closed.
    virtual void MessageClosed() {}
};

// What a showing of the ID dialog ended with: the main window's status line for the last
// install tried, and the loudness setting (the player may have turned levelling off).
struct IdDialogOutcome {
    std::optional<std::string> status;
    LoudnessSetting loudness;
};

// The ID dialog's state and flow, the same in every shell: one showing per chant, which starts
// with an empty ID and clears it again when it ends (the chosen kind stays), the typed ID
// installed as the chosen kind's chant (levelled on its way in when the setting asks, which the
// dialog says, with a switch that turns the setting off), the feedback shown, and the dialog closed
// or kept open with the ID as typed. A close asked for while a chant is being installed waits until
// the installation has ended: it never stops halfway. The dialog keeps its own copy of the language
// texts.
class IdDialog {
public:
    IdDialog(MessageService& messages, IdDialogView& view) : messages_(messages), view_(view) {}
    IdDialog(const IdDialog&) = delete;
    IdDialog& operator=(const IdDialog&) = delete;

    const LanguageTexts& texts() const { return texts_; }
    void SetTexts(const LanguageTexts& texts);

    // Shows the dialog for one chant of `source` (UTF-8, as stored on disk) into `game` and
    // returns when it closes.
    IdDialogOutcome AskAndInstall(std::string source, GameFolder game,
                                  LoudnessSetting loudness = {});
    // The install button, or Enter. Nothing while a chant is being installed: the windows serve
    // their events during a decoding, so a second confirm can arrive.
    void Confirm();
    // Every way of closing comes here.
    void RequestClose();

    bool Installing() const { return installing_; }
    // The file the open dialog asks an ID for.
    const std::string& source() const { return source_; }

private:
    MessageService& messages_;
    IdDialogView& view_;
    LanguageTexts texts_;
    std::string source_;
    std::optional<GameFolder> game_;
    LoudnessSetting loudness_;
    std::optional<std::string> status_;
    bool installing_ = false;
    bool closeRequested_ = false;
};

}  // namespace stadivox
