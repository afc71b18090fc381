/*
 * Puts the questions in modal message boxes and turns the button pressed into a plain value for
 * the caller.
 */
#include "gui/questions.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

#include "app/chant_texts.h"
#include "app/message.h"
#include "gui/shown_text.h"

namespace stadivox::qt {

bool SystemQuestions::Confirm(QWidget* parent, const QString& question) {
    // No is also the default button, so pressing Enter at once declines.
    return QMessageBox::question(parent, QString::fromLatin1(kApplicationTitle), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<ChantKind> SystemQuestions::ChooseKind(QWidget* parent, const LanguageTexts& texts) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(texts[TextKey::BatchKindQuestion]), QMessageBox::Cancel,
                    parent);
    // The result of exec does not tell which added button was pressed, so each button is kept
    // beside its kind and compared with clickedButton afterwards.
    std::vector<std::pair<QPushButton*, ChantKind>> answers;
    for (const ChantKindFacts& facts : kChantKinds) {
        answers.emplace_back(
            box.addButton(ToText(KindText(facts.kind, texts)), QMessageBox::AcceptRole),
            facts.kind);
    }
    box.exec();
    for (const auto& [button, kind] : answers) {
        if (box.clickedButton() == button) {
            return kind;
        }
    }
    // Cancel is not among the pairs, so cancelling ends here.
    return std::nullopt;
}

}  // namespace stadivox::qt
