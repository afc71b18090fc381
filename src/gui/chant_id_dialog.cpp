#include "gui/chant_id_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QValidator>

#include "app/window_texts.h"
#include "gui/shown_text.h"
#include "gui/window_font.h"
#include "ui_chant_id_dialog.h"

namespace stadivox::qt {
namespace {

// The ID rules for every change of the edit: a typed character or a paste that would leave
// anything but up to ten digits is refused whole.
class IdValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return IsAcceptableIdText(input.toStdString()) ? Acceptable : Invalid;
    }
};

constexpr int kDesignedWidth = 183;
constexpr int kDesignedHeight = 107;
constexpr int kMargin = 8;

}  // namespace

ChantIdDialog::ChantIdDialog(MessageService& messages)
    : ui_(std::make_unique<Ui::ChantIdDialog>()), flow_(messages, *this) {
    ui_->setupUi(this);
    setWindowTitle(QString::fromUtf8(kIdDialogCaption));
    ui_->idLabel->setText(QString::fromUtf8(kIdLabelText));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    QFont bold = WindowFont();
    bold.setBold(true);
    ui_->playerRadio->setFont(bold);
    ui_->teamRadio->setFont(bold);
    QFont label = bold;
    label.setPixelSize(16);
    ui_->idLabel->setFont(label);
    QPalette navy = ui_->idLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    ui_->idLabel->setPalette(navy);
    ui_->idEdit->setMaxLength(static_cast<int>(kMaxIdLength));
    ui_->idEdit->setValidator(new IdValidator(ui_->idEdit));
    ui_->idEdit->installEventFilter(this);
    connect(ui_->installButton, &QPushButton::clicked, this, [this] { flow_.Confirm(); });
    ui_->playerRadio->setChecked(true);
    ShowLevelling(std::nullopt);
    ShowCaptions(flow_.texts());
}

ChantIdDialog::~ChantIdDialog() = default;

void ChantIdDialog::ShowCaptions(const LanguageTexts& texts) {
    ui_->playerRadio->setText(QString::fromStdString(texts[TextKey::Player]));
    ui_->teamRadio->setText(QString::fromStdString(texts[TextKey::Team]));
    ui_->installButton->setText(QString::fromStdString(texts[TextKey::InstallButton]));
}

void ChantIdDialog::ShowLevelling(const std::optional<std::string>& line) {
    // The designed size without the switch; with it, a row below the button, as wide as its
    // caption needs.
    ui_->levellingCheck->setVisible(line.has_value());
    QSize size(kDesignedWidth, kDesignedHeight);
    if (line) {
        ui_->levellingCheck->setText(ToText(*line));
        ui_->levellingCheck->setChecked(true);
        ui_->levellingCheck->adjustSize();
        const QRect row = ui_->levellingCheck->geometry();
        size = size.expandedTo(QSize(row.right() + 1 + kMargin, row.bottom() + 1 + kMargin));
    }
    setFixedSize(size);
}

bool ChantIdDialog::LevellingKept() const {
    return ui_->levellingCheck->isChecked();
}

void ChantIdDialog::ShowModal() {
    exec();
}

void ChantIdDialog::Close() {
    QDialog::done(QDialog::Rejected);
}

std::string ChantIdDialog::TypedId() const {
    return ui_->idEdit->text().toStdString();
}

ChantKind ChantIdDialog::ChosenKind() const {
    return ui_->playerRadio->isChecked() ? ChantKind::Player : ChantKind::Team;
}

void ChantIdDialog::RunAside(const std::function<void()>& work) {
    progress_.RunAside(work);
}

std::expected<void, std::string> ChantIdDialog::Decode(const std::string& source,
                                                       const std::string& target) {
    return progress_.Decode(source, target);
}

void ChantIdDialog::ClearId() {
    ui_->idEdit->clear();
    ui_->idEdit->setFocus();
}

void ChantIdDialog::done(int) {
    flow_.RequestClose();
}

void ChantIdDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    ui_->idEdit->setFocus();
}

void ChantIdDialog::keyPressEvent(QKeyEvent* event) {
    // There is no cancel: Escape does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ChantIdDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->idEdit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui_->installButton->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace stadivox::qt
