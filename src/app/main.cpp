#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "language_texts.h"
#include "program_folder.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stadivox"));

    const stadivox::LanguageTexts texts =
        stadivox::LoadLanguageTexts(stadivox::LanguageFilePath(stadivox::ProgramFolder(), false));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Stadivox v.1.0"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QString::fromStdString(texts[stadivox::TextKey::PathFM])));
    layout->addWidget(new QLabel(QString::fromStdString(texts[stadivox::TextKey::PlaySample])));
    window.show();
    return QApplication::exec();
}
