#include "gui/program.h"

#include <QCoreApplication>

namespace stadivox::qt {

void NameTheApplication() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
}

// Without a folder of its own, settings.ini lies beside the program.
Program::Program(ProgramEnvironment environment, std::unique_ptr<audio::AudioOutput> output)
    : RunningProgram(environment.settingsFolder.empty() ? environment.programFolder
                                                        : environment.settingsFolder,
                     *environment.messages, std::move(output)),
      environment_(std::move(environment)) {
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindowEnvironment{environment_.programFolder, environment_.messages,
                              environment_.folderDialog, environment_.questions,
                              environment_.random},
        ReadStartUp(*environment_.registry), player());
    idDialog_ = std::make_unique<ChantIdDialog>(*environment_.messages);
    idDialog_->flow().SetTexts(mainWindow_->texts());
    mainWindow_->SetIdDialog(idDialog_.get());
    QObject::connect(mainWindow_.get(), &MainWindow::languageChanged, idDialog_.get(),
                     [this](const LanguageTexts& texts) { idDialog_->flow().SetTexts(texts); });
}

void Program::Show() {
    mainWindow_->show();
}

}  // namespace stadivox::qt
