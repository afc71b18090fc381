#include "gui/typing_label.h"

#include <random>

namespace stadivox {

TypingLabel::TypingLabel(QWidget* parent) : QLabel(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TypingLabel::Step);
    random_ = [generator = std::mt19937(std::random_device{}())](int bound) mutable {
        return std::uniform_int_distribution<int>(0, bound - 1)(generator);
    };
}

void TypingLabel::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    typed_ = 0;
    setText(QString());
    timer_.start(kIntervalMs);
}

void TypingLabel::Step() {
    if (mistakeShown_) {
        mistakeShown_ = false;
        setText(caption_.left(typed_));
    } else if (typed_ < caption_.size()) {
        const QChar next = caption_[typed_];
        if (!next.isSpace() && random_(kMistakeOdds) == 0) {
            // A neighbouring letter, as a slipped finger types it.
            const QChar wrong(next.unicode() + (next.unicode() % 2 == 0 ? 1 : -1));
            setText(caption_.left(typed_) + wrong);
            mistakeShown_ = true;
            ++typed_;
            timer_.start(2 * kIntervalMs);
            return;
        }
        ++typed_;
        setText(caption_.left(typed_));
    }
    if (typed_ < caption_.size() || mistakeShown_) {
        timer_.start(kIntervalMs);
    } else {
        setText(caption_);
    }
}

}  // namespace stadivox
