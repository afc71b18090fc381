#pragma once

#include <QDialog>
#include <QWidget>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/cut_listening.h"
#include "app/language_texts.h"
#include "app/waveform_selection.h"
#include "audio/chant_shaping.h"
#include "audio/preview_player.h"
#include "audio/shaped_source.h"
#include "audio/waveform.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace stadivox::qt {

// A sound's waveform, the loudest and quietest sample of each pixel column, with the part kept
// and its fades drawn over it. A click or a drag chooses the part.
class WaveformView final : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget* parent = nullptr);

    // Until a sound is set the view shows `text` instead.
    void SetText(const QString& text);
    void SetSound(std::shared_ptr<const audio::SoundOutline> sound);
    // The part kept and its fades, in seconds, as the fields hold them.
    void SetShape(double start, double end, double fadeIn, double fadeOut);

    double start() const { return selection_.start(); }
    double end() const { return selection_.end(); }
    // The time a pixel column of the view stands for.
    double SecondsAt(int x) const { return selection_.SecondsAt(x); }

signals:
    // The user chose a part with the mouse.
    void partChosen(double start, double end);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    WaveformSelection selection_;
};

// "Cut and fade": a window of its own where the player cuts a chant out of a longer recording
// and fades its ends, listens to the result and sends it on to be installed. The sound is
// decoded once, off the window's thread; what Listen plays and Install hands on is made by
// ShapedSource from the source file, so it is exactly what the installer gets.
class ChantShapingWindow final : public QDialog {
    Q_OBJECT
public:
    ChantShapingWindow(std::string source, audio::PreviewPlayer& player, const LanguageTexts& texts,
                       QWidget* parent = nullptr);
    ~ChantShapingWindow() override;

    // After Install: the shaped file, which lives as long as the object returned. Empty after
    // a cancel.
    std::optional<audio::ShapedSource> TakeShaped() { return listening_.TakeShaped(); }

    const WaveformView& waveform() const { return *waveform_; }

    // Every way of closing comes here: a preview of this window stops and its file goes.
    void done(int result) override;

private:
    void ShowSound(std::expected<audio::SoundOutline, std::string> sound);
    audio::ChantShape Shape() const;
    void ShowShape();
    void Install();
    void ShowReason(const std::string& reason);

    std::string source_;
    WaveformView* waveform_;
    QDoubleSpinBox* start_;
    QDoubleSpinBox* end_;
    QDoubleSpinBox* fadeIn_;
    QDoubleSpinBox* fadeOut_;
    QLabel* reason_;
    QPushButton* listen_;
    QPushButton* install_;
    QPushButton* cancel_;
    // After the controls: a refused shape's reason goes to the window.
    CutListening listening_;
    // Last, so the decoding ends before anything it reports to goes.
    std::jthread reading_;
};

}  // namespace stadivox::qt
