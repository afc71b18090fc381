#pragma once

#include <functional>
#include <memory>

#include "app/running_program.h"
#include "audio/audio_output.h"
#include "core/game_folder_lookup.h"
#include "gui/main_window.h"

namespace stadivox::qt {

// Names the application for the task bar and the desktop entry. No display name is set: Qt
// would append it to every window title, and the titles are exactly as designed.
void NameTheApplication();

// What the program is made of; main() passes the system's own, tests their own.
struct ProgramEnvironment {
    fs::path programFolder;
    const GameRegistry& registry;
    MessageService& messages;
    FolderDialog& folderDialog;
    Questions& questions;
    std::function<int(int)> random;  // the credit label's chance; empty for a random one
    std::function<std::unique_ptr<audio::AudioOutput>()> openOutput;
    fs::path settingsFolder;  // where settings.ini lies; empty for the program's folder
};

// The Qt program: its main window made from the start-up state.
class Program final : public RunningProgram<MainWindow> {
public:
    // Empty when there is no sound output: the error has been shown and the program ends.
    static std::unique_ptr<Program> Start(ProgramEnvironment environment) {
        return StartOnSoundOutput<Program>(std::move(environment));
    }

    void Show();

private:
    friend RunningProgram;
    Program(ProgramEnvironment environment, std::unique_ptr<audio::AudioOutput> output);

    ProgramEnvironment environment_;
};

}  // namespace stadivox::qt
