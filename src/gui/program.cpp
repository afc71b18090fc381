#include "gui/program.h"

#include <QCoreApplication>

#include "app/start_up.h"

namespace stadivox {

void NameTheApplication() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
}

std::unique_ptr<Program> Program::Start(ProgramEnvironment environment) {
    std::unique_ptr<audio::AudioOutput> output = environment.openOutput();
    if (!output) {
        environment.messages->Show(NoSoundOutputMessage());
        return nullptr;
    }
    return std::unique_ptr<Program>(new Program(std::move(environment), std::move(output)));
}

Program::Program(ProgramEnvironment environment, std::unique_ptr<audio::AudioOutput> output)
    : environment_(std::move(environment)), player_(std::move(output)) {
    if (environment_.settingsFolder.empty()) {
        environment_.settingsFolder = environment_.programFolder;
    }
    const StartUpState start =
        ReadStartUpState(environment_.settingsFolder, *environment_.registry);
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindowEnvironment{environment_.programFolder, environment_.messages,
                              environment_.folderDialog, environment_.questions,
                              environment_.random},
        start, player_);
    idDialog_ = std::make_unique<ChantIdDialog>(*environment_.messages, mainWindow_->texts());
    mainWindow_->SetIdDialog(idDialog_.get());
    QObject::connect(mainWindow_.get(), &MainWindow::languageChanged, idDialog_.get(),
                     &ChantIdDialog::SetCaptions);
}

Program::~Program() {
    // The dialog refers to the main window's texts: it goes first.
    idDialog_.reset();
    mainWindow_.reset();
}

void Program::Show() {
    mainWindow_->show();
}

void Program::SaveSettings() {
    if (const auto failure = SaveEndState(environment_.settingsFolder, mainWindow_->EndState())) {
        environment_.messages->Show(*failure);
    }
}

}  // namespace stadivox
