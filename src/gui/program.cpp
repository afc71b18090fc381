/*
 * The constructor hands the settings folder, the messages and the sound output to the base class,
 * then builds the main window from the start-up state; Show puts it on the screen.
 */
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
                     environment.messages, std::move(output)),
      environment_(std::move(environment)) {
    // The parameter has been moved from by now, so the window is built from the member. player()
    // comes from the base, which is constructed first.
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindowEnvironment{environment_.programFolder, environment_.messages,
                              environment_.folderDialog, environment_.questions,
                              environment_.random},
        ReadStartUp(environment_.registry), player());
}

void Program::Show() {
    mainWindow_->show();
}

}  // namespace stadivox::qt
