#include "Unit2.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>

#include "browsing_widgets.h"
#include "ui_Unit2.h"

namespace stadivox {

TForm2::TForm2(MainWindowView& mainWindow, WavEncoder& encoder, MessageService& messages,
               const LanguageTexts& texts)
    : ui_(std::make_unique<Ui::TForm2>()),
      installer_(InstallContext{mainWindow, *this, messages, texts}, encoder) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(183, 107);
    setFont(WindowFont());
    QFont bold = WindowFont();
    bold.setBold(true);
    ui_->RadioButton1->setFont(bold);
    ui_->RadioButton2->setFont(bold);
    QFont label = bold;
    label.setPixelSize(16);
    ui_->Label1->setFont(label);
    QPalette navy = ui_->Label1->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    ui_->Label1->setPalette(navy);
    // Pasted text enters only when it is all digits, and no more than ten of them.
    ui_->Edit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kMaxIdLength)), ui_->Edit1));
    ui_->Edit1->installEventFilter(this);
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    FormCreate(texts);
}

TForm2::~TForm2() = default;

void TForm2::FormCreate(const LanguageTexts& texts) {
    ui_->RadioButton1->setChecked(true);
    SetCaptions(texts);
}

void TForm2::SetCaptions(const LanguageTexts& texts) {
    ui_->RadioButton1->setText(QString::fromStdString(texts[TextKey::Player]));
    ui_->RadioButton2->setText(QString::fromStdString(texts[TextKey::Team]));
    ui_->Button1->setText(QString::fromStdString(texts[TextKey::Button]));
}

std::string TForm2::IdText() const {
    return ui_->Edit1->text().toStdString();
}

ChantKind TForm2::SelectedChantKind() const {
    return ui_->RadioButton1->isChecked() ? ChantKind::Player : ChantKind::Team;
}

void TForm2::ClearAndFocusId() {
    ui_->Edit1->clear();
    ui_->Edit1->setFocus();
}

void TForm2::done(int result) {
    QDialog::done(result);
    FormClose();
}

void TForm2::FormClose() {
    ClearAndFocusId();
}

void TForm2::Button1Click() {
    installer_.Button1Click();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    ui_->Edit1->setFocus();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // There is no cancel: Escape does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->Edit1 && event->type() == QEvent::KeyPress) {
        return Edit1KeyPress(static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm2::Edit1KeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui_->Button1->click();
        return true;
    }
    // Keys that type no character (arrows, Delete, Home) and shortcuts such as paste go on;
    // of the characters only digits and Backspace enter.
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
        event->key() == Qt::Key_Backspace) {
        return false;
    }
    const QChar character = text.front();
    return !(character >= '0' && character <= '9');
}

}  // namespace stadivox
