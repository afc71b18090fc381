#include "gui/questions.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/message.h"

namespace stadivox::qt {

bool SystemQuestions::Confirm(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<ChantKind> SystemQuestions::ChooseKind(QWidget* parent, const LanguageTexts& texts) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(texts[TextKey::BatchKindQuestion]), QMessageBox::Cancel,
                    parent);
    QPushButton* player =
        box.addButton(QString::fromStdString(texts[TextKey::Player]), QMessageBox::AcceptRole);
    QPushButton* team =
        box.addButton(QString::fromStdString(texts[TextKey::Team]), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == player) {
        return ChantKind::Player;
    }
    if (box.clickedButton() == team) {
        return ChantKind::Team;
    }
    return std::nullopt;
}

}  // namespace stadivox::qt
