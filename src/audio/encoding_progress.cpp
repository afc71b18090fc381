#include "encoding_progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace stadivox::audio {

void EncodingProgressDialog::ShowWithoutWaiting() {
    dialog_.reset();
    dialog_ = std::make_unique<QProgressDialog>(QString(), QString(), 0, 100);
    // A title bar without a close box: an encoding cannot be cancelled.
    dialog_->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_->setWindowTitle(QString::fromLatin1(kCaption));
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setValue(0);
    dialog_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog_->move(screen->geometry().center() - dialog_->rect().center());
    }
    dialog_->show();
}

void EncodingProgressDialog::SetPosition(int percent) {
    if (dialog_) {
        // A bare progress bar ignores values outside its range; past 100 it stays full.
        dialog_->setValue(std::clamp(percent, 0, 100));
    }
}

void EncodingProgressDialog::Hide() {
    dialog_.reset();
    QCoreApplication::processEvents();
}

void EncodingProgressDialog::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void ProgressWindowEncoder::EncodeToWav(const std::string& destination, const std::string& source) {
    audio::EncodeToWav(destination, source, progress_);
}

}  // namespace stadivox::audio
