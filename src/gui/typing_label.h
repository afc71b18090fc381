#pragma once

#include <QLabel>
#include <QTimer>

#include <optional>

#include "app/typing_animation.h"

namespace stadivox::qt {

// A label that types its caption as TypingAnimation says, one step per timer tick.
class TypingLabel final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = TypingAnimation::kIntervalMs;

    explicit TypingLabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption) { caption_ = caption; }
    // The source of chance: returns a number from 0 to bound - 1.
    void SetRandom(TypingAnimation::Random random) { random_ = std::move(random); }

    // Runs once: later calls do nothing.
    void Start();
    bool IsRunning() const { return timer_.isActive(); }

private:
    void Show(const TypingAnimation::Frame& frame);

    QString caption_;
    QTimer timer_;
    TypingAnimation::Random random_;
    std::optional<TypingAnimation> animation_;
};

}  // namespace stadivox::qt
