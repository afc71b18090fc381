#pragma once

#include <QLabel>
#include <QTimer>

#include <functional>

namespace stadivox {

// A label that types its caption: it empties itself, then shows one more character every
// interval, now and then a wrong one that stands for two intervals before the right one takes
// its place; after the last character it stops and the whole caption stays.
class TypingLabel final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;
    // One character in this many is first typed wrong.
    static constexpr int kMistakeOdds = 12;

    explicit TypingLabel(QWidget* parent = nullptr);

    void SetCaption(const QString& caption) { caption_ = caption; }
    // The source of chance: returns a number from 0 to bound - 1.
    void SetRandom(std::function<int(int bound)> random) { random_ = std::move(random); }

    // Runs once: later calls do nothing.
    void Start();
    bool IsRunning() const { return timer_.isActive(); }

private:
    void Step();

    QString caption_;
    QTimer timer_;
    std::function<int(int)> random_;
    int typed_ = 0;
    bool mistakeShown_ = false;
    bool started_ = false;
};

}  // namespace stadivox
