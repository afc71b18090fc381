#include "gui/folder_edit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "app/drives.h"
#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"

namespace stadivox::qt {

FolderEdit::FolderEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    // The button follows the edit in Tab order, so the folder dialog opens without a mouse too.
    button_->setFocusPolicy(Qt::StrongFocus);
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(button_, &QToolButton::clicked, this, &FolderEdit::Browse);
    connect(this, &QLineEdit::textChanged, this, &FolderEdit::KeepFirstLine);
}

void FolderEdit::KeepFirstLine() {
    const QString now = text();
    static const QRegularExpression kLineBreak(QStringLiteral("[\r\n]"));
    if (!now.contains(kLineBreak)) {
        before_ = now;
        return;
    }
    // What was typed, pasted or set lies between the parts the text shares with the text before.
    const qsizetype shortest = std::min(before_.size(), now.size());
    qsizetype prefix = 0;
    while (prefix < shortest && before_[prefix] == now[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shortest - prefix &&
           before_[before_.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    // With before_ "/ab" and the new text "/ax\nyb", prefix is 2 and suffix 1, so "x\ny" was
    // inserted; "x" is kept and the text becomes "/axb".
    const QString inserted = QString::fromStdString(
        std::string(FirstLine(now.mid(prefix, now.size() - prefix - suffix).toStdString())));
    const QString kept = now.left(prefix) + inserted + now.right(suffix);
    before_ = kept;
    // This emits textChanged and re-enters the method, which then finds no break. It also moves
    // the cursor to the end, so the cursor is put back behind the inserted part afterwards.
    setText(kept);
    setCursorPosition(static_cast<int>(prefix + inserted.size()));
}

void FolderEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    button_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

void FolderEdit::Browse() {
    if (dialog_ == nullptr) {
        return;
    }
    // Start at the edit's folder, or the current drive's root when it names none.
    QString start = text();
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = QDir::rootPath();
    }
    if (const auto chosen = dialog_->ChooseFolder(window(), start)) {
        setText(*chosen);
    }
}

}  // namespace stadivox::qt
