/*
 * Builds the main window from the start-up state and the base's sound player, and has the settings
 * saved when the session ends.
 */
#include "win32/program.h"

namespace stadivox::win32 {

// settings.ini lies beside the program.
Program::Program(ProgramEnvironment environment, std::unique_ptr<audio::AudioOutput> output)
    : RunningProgram(environment.programFolder, environment.messages, std::move(output)),
      environment_(std::move(environment)) {
    // Reads `environment_`, not the parameter, which has been moved from by now.
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindowEnvironment{environment_.programFolder, environment_.messages,
                              environment_.folderDialog, environment_.random},
        ReadStartUp(environment_.registry), player());
    mainWindow_->onSessionEnding = [this] { SaveSettings(); };
}

void Program::Show(int showCommand) {
    mainWindow_->Show(showCommand);
}

}  // namespace stadivox::win32
