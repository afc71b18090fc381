/*
 * Shows a recording's waveform and lets the user choose a part of it with its fades, by mouse or
 * in four fields of seconds. The fields hold the shape: a choice in the waveform is written into
 * them, their change signals draw it back on the waveform, and both Listen and Install read it
 * from them. A worker thread decodes the recording and queues the result to the window's thread,
 * and until it arrives the fields and those two buttons stay disabled. Cancel works from the
 * start, and a failed reading leaves it as the one usable button.
 */
#include "gui/chant_shaping_window.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/run_aside.h"
#include "gui/shown_text.h"
#include "gui/window_font.h"

namespace stadivox::qt {
namespace {

// Milliseconds are as fine as a person chooses a cut; the cut itself is to the sample.
constexpr int kFieldDecimals = 3;
// Longer than any recording a chant comes from: a time past the sound's end is refused with a
// reason rather than held back by the field.
constexpr double kLongestField = 24 * 60 * 60;

QDoubleSpinBox* SecondsField(const char* name, QWidget* parent) {
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setDecimals(kFieldDecimals);
    field->setRange(0, kLongestField);
    field->setSingleStep(0.1);
    // A time typed counts when Enter is pressed or the field is left. With tracking on, typing
    // 12.5 would also redraw the shape for 1 and for 12.
    field->setKeyboardTracking(false);
    return field;
}

}  // namespace

// The selection reports a chosen part through this callback, and the view turns it into a signal.
// The view does not write to the fields itself; its owner does.
WaveformView::WaveformView(QWidget* parent)
    : QWidget(parent),
      selection_([this](double start, double end) { emit partChosen(start, end); }) {
    setObjectName(QStringLiteral("waveform"));
    setMinimumSize(480, 140);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void WaveformView::SetText(const QString& text) {
    text_ = text;
    update();
}

// The width goes along because the columns are drawn one to a pixel, so they depend on it.
void WaveformView::SetSound(std::shared_ptr<const audio::SoundOutline> sound) {
    selection_.SetSound(std::move(sound), width());
    update();
}

void WaveformView::SetShape(double start, double end, double fadeIn, double fadeOut) {
    selection_.SetShape(start, end, fadeIn, fadeOut);
    update();
}

// The columns must be made again for the new width. No `update()` is needed, since Qt repaints a
// widget that has been resized.
void WaveformView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    selection_.SetWidth(width());
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const std::vector<audio::WaveformColumn>& columns = selection_.columns();
    // No columns means no sound yet, or one that could not be read. In the second case the text
    // has been emptied, and the plain background is left.
    if (columns.empty()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect(), Qt::AlignCenter, text_);
        return;
    }
    // Samples are scaled so that 32768 reaches one pixel short of the edge. At a height of 140 the
    // middle is 70 and the scale 69/32768, so a sample of -32768 lands at y = 139, the last row. Y
    // grows downwards, hence the subtraction when the columns are drawn.
    const double middle = height() / 2.0;
    const double scale = (height() / 2.0 - 1) / 32768.0;
    // The part kept, lighter; what is cut away stays on the plain background.
    const double left = selection_.XOf(selection_.start());
    const double right = selection_.XOf(selection_.end());
    // Filled before the waveform so that the lines lie on top of it. The width is held to at least
    // one pixel, so a very short part, or an end that is not after the start, still shows.
    painter.fillRect(QRectF(left, 0, std::max(right - left, 1.0), height()),
                     palette().color(QPalette::Highlight).lighter(170));
    painter.setPen(palette().color(QPalette::Text));
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const auto column = static_cast<int>(x);
        painter.drawLine(QPointF(column, middle - columns[x].high * scale),
                         QPointF(column, middle - columns[x].low * scale));
    }
    // The fades as the loudness they leave: from silence at the start up to full, and down to
    // silence at the end.
    const QPolygonF envelope{QPointF(left, height() - 1),
                             QPointF(selection_.XOf(selection_.start() + selection_.fadeIn()), 0),
                             QPointF(selection_.XOf(selection_.end() - selection_.fadeOut()), 0),
                             QPointF(right, height() - 1)};
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // For a part from 10 to 30 s with fades of 2 and 3 s the corners lie at 10, 12, 27 and 30 s. A
    // fade of 0 puts two corners at the same x and draws an upright side.
    painter.drawPolyline(envelope);
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selection_.Press(event->position().toPoint().x());
    }
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
    // A move event has no button of its own, so the held buttons are asked, where press and
    // release ask for the one that changed.
    if (event->buttons() & Qt::LeftButton) {
        // Qt keeps sending moves to the widget while the button is down, even outside it, so x can
        // be negative or past the width here.
        selection_.Drag(event->position().toPoint().x());
    }
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selection_.Release(event->position().toPoint().x());
    }
}

// Members are initialised in the order the header declares them, so `source_` is filled before
// `listening_` takes it. The parameter `source` has been moved from by then and must not be read
// in the body.
ChantShapingWindow::ChantShapingWindow(std::string source, audio::PreviewPlayer& player,
                                       const LanguageTexts& texts, QWidget* parent)
    : QDialog(parent),
      source_(std::move(source)),
      waveform_(new WaveformView(this)),
      start_(SecondsField("startField", this)),
      end_(SecondsField("endField", this)),
      fadeIn_(SecondsField("fadeInField", this)),
      fadeOut_(SecondsField("fadeOutField", this)),
      reason_(new QLabel(this)),
      listen_(new QPushButton(ToText(texts[TextKey::ListenButton]), this)),
      install_(new QPushButton(ToText(texts[TextKey::ShapeInstall]), this)),
      cancel_(new QPushButton(ToText(texts[TextKey::ShapeCancel]), this)),
      listening_(
          source_, player, texts, [this](const std::string& reason) { ShowReason(reason); },
          [](const std::function<void()>& work) { RunAsideInEventLoop(work); }) {
    setObjectName(QStringLiteral("shapingWindow"));
    setWindowTitle(ToText(ShapingCaption(texts, source_)));
    setFont(WindowFont());
    reason_->setObjectName(QStringLiteral("reasonLabel"));
    reason_->setWordWrap(true);
    QPalette warning = reason_->palette();
    warning.setColor(QPalette::WindowText, QColor(160, 0, 0));
    reason_->setPalette(warning);
    listen_->setObjectName(QStringLiteral("listenButton"));
    install_->setObjectName(QStringLiteral("installButton"));
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Enter in a field takes the time typed; only a button's own click installs.
    for (QPushButton* button : {listen_, install_, cancel_}) {
        button->setAutoDefault(false);
    }
    waveform_->SetText(ToText(texts[TextKey::ShapeReading]));

    auto* fields = new QFormLayout;
    fields->addRow(ToText(texts[TextKey::ShapeStart]), start_);
    fields->addRow(ToText(texts[TextKey::ShapeEnd]), end_);
    auto* fades = new QFormLayout;
    fades->addRow(ToText(texts[TextKey::ShapeFadeIn]), fadeIn_);
    fades->addRow(ToText(texts[TextKey::ShapeFadeOut]), fadeOut_);
    auto* times = new QHBoxLayout;
    times->addLayout(fields);
    times->addSpacing(24);
    times->addLayout(fades);
    times->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(listen_);
    buttons->addStretch();
    buttons->addWidget(install_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(waveform_, 1);
    layout->addLayout(times);
    layout->addWidget(reason_);
    layout->addLayout(buttons);
    resize(640, 340);

    for (QDoubleSpinBox* field : {start_, end_, fadeIn_, fadeOut_}) {
        field->setEnabled(false);
        connect(field, &QDoubleSpinBox::valueChanged, this, &ChantShapingWindow::ShowShape);
    }
    listen_->setEnabled(false);
    install_->setEnabled(false);
    // Each `setValue` rounds to the millisecond and, if the value changed, redraws the shape, so
    // the waveform ends up with what the fields hold: a start of 1.23456 comes back as 1.235.
    // Between the two calls the new start stands beside the old end. Moving from 2-5 s to 8-9 s
    // passes through 8-5.
    connect(waveform_, &WaveformView::partChosen, this, [this](double start, double end) {
        start_->setValue(start);
        end_->setValue(end);
    });
    connect(listen_, &QPushButton::clicked, this, [this] { listening_.Listen(Shape()); });
    connect(install_, &QPushButton::clicked, this, &ChantShapingWindow::Install);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // A long recording takes a while to decode: the window answers meanwhile. The result comes
    // back as an event, dropped if the window has gone by then.
    reading_ = std::jthread([this, path = source_] {
        // Runs on the worker thread and touches no widget. The result sits behind a shared pointer
        // so that the queued call carries a pointer and not a copy of the whole outline.
        auto sound = std::make_shared<std::expected<audio::SoundOutline, std::string>>(
            audio::ReadSoundOutline(path));
        QMetaObject::invokeMethod(
            this, [this, sound] { ShowSound(std::move(*sound)); }, Qt::QueuedConnection);
    });
}

// Covers a window destroyed without having been closed. The members go after this body, `reading_`
// first, and its destructor joins the thread, so destroying the window waits for a decoding still
// under way.
ChantShapingWindow::~ChantShapingWindow() {
    listening_.Stop();
}

void ChantShapingWindow::ShowSound(std::expected<audio::SoundOutline, std::string> sound) {
    if (!sound) {
        waveform_->SetText(QString());
        ShowReason(sound.error());
        return;
    }
    // The length, rate and frame count must be read before the outline is moved into the waveform
    // below.
    const double length = audio::SoundLength(*sound);
    listening_.KnowSound(sound->rate(), sound->Frames());
    waveform_->SetSound(std::make_shared<const audio::SoundOutline>(std::move(*sound)));
    for (QDoubleSpinBox* field : {start_, end_, fadeIn_, fadeOut_}) {
        field->setEnabled(true);
    }
    // The other fields still stand at 0, so the first shape is the whole recording without fades.
    end_->setValue(length);
    listen_->setEnabled(true);
    install_->setEnabled(true);
    // `setValue` is silent when the value does not change, as with a length that rounds to 0.000,
    // so the shape is shown explicitly.
    ShowShape();
}

audio::ChantShape ChantShapingWindow::Shape() const {
    audio::ChantShape shape;
    shape.start = start_->value();
    shape.end = end_->value();
    shape.fadeIn = fadeIn_->value();
    shape.fadeOut = fadeOut_->value();
    return shape;
}

void ChantShapingWindow::ShowShape() {
    waveform_->SetShape(start_->value(), end_->value(), fadeIn_->value(), fadeOut_->value());
    // A reason shown earlier was about the shape before this change, so it goes.
    ShowReason({});
}

void ChantShapingWindow::ShowReason(const std::string& reason) {
    reason_->setText(ToText(reason));
}

void ChantShapingWindow::Install() {
    // A refused shape leaves the window open with its fields as they were, to be corrected. On
    // success `accept()` passes through `done`, so `Stop` runs after `Install` and before the
    // caller can take the shaped file.
    if (listening_.Install(Shape())) {
        accept();
    }
}

void ChantShapingWindow::done(int result) {
    listening_.Stop();
    QDialog::done(result);
}

}  // namespace stadivox::qt
