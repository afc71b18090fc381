#include "gui/typing_label.h"

namespace stadivox::qt {

TypingLabel::TypingLabel(QWidget* parent) : QLabel(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Show(animation_->Step()); });
}

void TypingLabel::Start() {
    if (animation_) {
        return;
    }
    animation_.emplace(caption_.toStdString(), random_);
    Show(animation_->Start());
}

void TypingLabel::Show(const TypingAnimation::Frame& frame) {
    setText(QString::fromStdString(frame.text));
    if (frame.nextStepMs > 0) {
        timer_.start(frame.nextStepMs);
    }
}

}  // namespace stadivox::qt
