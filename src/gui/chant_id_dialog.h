#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "app/language_texts.h"
#include "app/message.h"
#include "core/chant_install.h"
#include "core/settings.h"
#include "gui/encoding_progress_dialog.h"

namespace Ui {
class ChantIdDialog;
}

namespace stadivox::qt {

// Asks for the game's ID of a player or a team and installs the chosen file as that one's
// chant: the user types the ID, chooses player or team, and confirms with the button or Enter.
// Created once at start-up, hidden, and shown modally for each chant. The chosen kind stays
// between showings; the ID is cleared whenever the dialog closes.
class ChantIdDialog final : public QDialog {
    Q_OBJECT
public:
    ChantIdDialog(MessageService& messages, const LanguageTexts& texts);
    ~ChantIdDialog() override;

    void SetCaptions(const LanguageTexts& texts);

    // Shows the dialog modally for one chant of `source` (UTF-8, as stored on disk) into `game`
    // and returns when it closes. With the loudness on, the chant is levelled on its way in.
    void AskAndInstall(std::string source, GameFolder game, LoudnessSetting loudness = {});

    const EncodingProgress& progress() const { return progress_; }

    // Every way of closing comes here. While a chant is being installed the close waits until
    // the installation has ended: it never stops halfway.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InstallTypedChant();
    ChantKind ChosenKind() const;
    void ClearAndFocusId();

    std::unique_ptr<Ui::ChantIdDialog> ui_;
    MessageService& messages_;
    const LanguageTexts& texts_;
    EncodingProgress progress_;
    std::string source_;
    std::optional<GameFolder> game_;
    LoudnessSetting loudness_;
    bool closeRequested_ = false;
};

}  // namespace stadivox::qt
