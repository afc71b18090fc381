#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "app/id_dialog.h"
#include "app/message.h"
#include "gui/encoding_progress_dialog.h"

namespace Ui {
class ChantIdDialog;
}

namespace stadivox::qt {

// The ID dialog's window (its flow is IdDialog's): the user types the ID, chooses player or
// team, and confirms with the button or Enter. Created once with the main window, hidden, and
// shown modally for each chant. The chosen kind stays between showings; the ID is cleared
// whenever the dialog closes.
class ChantIdDialog final : public QDialog, private IdDialogView {
    Q_OBJECT
public:
    explicit ChantIdDialog(MessageService& messages);
    ~ChantIdDialog() override;

    IdDialog& flow() { return flow_; }
    const EncodingProgress& progress() const { return progress_; }

    // Every way of closing comes here.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string TypedId() const override;
    ChantKind ChosenKind() const override;
    void ShowCaptions(const LanguageTexts& texts) override;
    void ClearId() override;
    void ShowLevelling(const std::optional<std::string>& line) override;
    bool LevellingKept() const override;
    void ShowModal() override;
    void Close() override;
    void RunAside(const std::function<void()>& work) override;
    std::expected<void, std::string> Decode(const std::string& source,
                                            const std::string& target) override;

    std::unique_ptr<Ui::ChantIdDialog> ui_;
    EncodingProgress progress_;
    IdDialog flow_;
};

}  // namespace stadivox::qt
