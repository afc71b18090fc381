#pragma once

#include <QLineEdit>
#include <QString>
#include <QToolButton>

#include "gui/folder_dialog.h"

namespace stadivox::qt {

// A one-line folder edit with a browse button at its right end. Like a Windows single-line
// edit, it keeps only the first line of whatever is pasted, typed or set (paths copied from a
// terminal often end in a line break).
class FolderEdit final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 25;

    explicit FolderEdit(QWidget* parent = nullptr);
    void SetFolderDialog(FolderDialog* dialog) { dialog_ = dialog; }
    QToolButton* browseButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Browse();
    void KeepFirstLine();

    QToolButton* button_;
    FolderDialog* dialog_ = nullptr;
    QString before_;  // the text before the latest change
};

}  // namespace stadivox::qt
