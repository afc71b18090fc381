#pragma once

#include <QDialog>

#include <memory>

#include "chant_installer.h"

namespace Ui {
class TForm2;
}

namespace stadivox {

// The ID dialog: the user types the game's numeric ID of a player or a team, chooses which,
// and confirms with the button or Enter, which runs the installer. Created once at start-up,
// hidden, and shown modally by a double click on a file.
class TForm2 final : public QDialog, public IdDialogView {
    Q_OBJECT
public:
    static constexpr int kMaxIdLength = 10;

    TForm2(MainWindowView& mainWindow, WavEncoder& encoder, MessageService& messages,
           const LanguageTexts& texts);
    ~TForm2() override;

    void SetCaptions(const LanguageTexts& texts);

    // IdDialogView
    std::string IdText() const override;
    ChantKind SelectedChantKind() const override;
    void ClearAndFocusId() override;
    void Close() override { close(); }

    // Every way of closing comes here: the installer, the close box.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate(const LanguageTexts& texts);
    // Returns true when the key is consumed.
    bool Edit1KeyPress(QKeyEvent* event);
    void Button1Click();
    void FormClose();

    std::unique_ptr<Ui::TForm2> ui_;
    ChantInstaller installer_;
};

}  // namespace stadivox
