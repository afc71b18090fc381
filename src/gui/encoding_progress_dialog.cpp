#include "gui/encoding_progress_dialog.h"

#include "gui/run_aside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <thread>

#include "audio/decode_to_wav.h"

namespace stadivox::qt {

int TitleWidth(const QWidget& window) {
    // The title bar's own room (icon, frame, a button) around the caption's text, which a
    // title bar writes larger than a dialog's text.
    constexpr int kTitleBarRoom = 96;
    QFont title = window.font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) * 5 / 4 + kTitleBarRoom;
}

std::expected<void, std::string> EncodingProgress::Decode(const std::string& source,
                                                          const std::string& target) {
    running_ = true;
    // Whatever happens, the window goes and a later decoding may start.
    struct Finish {
        EncodingProgress& progress;
        ~Finish() {
            progress.Hide();
            progress.running_ = false;
        }
    } finish{*this};
    return audio::DecodeToWav(source, target, [this](int percent) {
        if (!dialog_) {
            Show();
        } else {
            QCoreApplication::processEvents();
            SetPosition(percent);
        }
    });
}

void EncodingProgress::RunAside(const std::function<void()>& work) {
    running_ = true;
    Show(true);
    RunAsideInEventLoop(work);
    Hide();
    running_ = false;
}

void EncodingProgress::Show(bool busy) {
    // A busy bar has no range: it moves without telling how far the work has come.
    dialog_ = std::make_unique<QProgressDialog>(QString(), QString(), 0, busy ? 0 : 100);
    // A title bar without a close box: a decoding cannot be cancelled.
    dialog_->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog_->setWindowTitle(QString::fromLatin1(kCaption));
    dialog_->setCancelButton(nullptr);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setValue(0);
    dialog_->adjustSize();
    // The window is as wide as its title needs: the title bar is all the window says.
    dialog_->resize(std::max(dialog_->width(), TitleWidth(*dialog_)), dialog_->height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog_->move(screen->geometry().center() - dialog_->rect().center());
    }
    dialog_->show();
}

void EncodingProgress::SetPosition(int percent) {
    // A bare progress bar ignores values outside its range; past 100 it stays full.
    dialog_->setValue(std::clamp(percent, 0, 100));
}

void EncodingProgress::Hide() {
    if (dialog_) {
        dialog_.reset();
        QCoreApplication::processEvents();
    }
}

}  // namespace stadivox::qt
