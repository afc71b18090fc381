#pragma once

#include <functional>
#include <memory>

#include "app/running_program.h"
#include "audio/audio_output.h"
#include "core/game_folder_lookup.h"
#include "win32/main_window.h"

namespace stadivox::win32 {

// What the program is made of; wWinMain passes the system's own, tests their own.
struct ProgramEnvironment {
    fs::path programFolder;
    const GameRegistry& registry;
    MessageService& messages;
    FolderDialog& folderDialog;
    TypingAnimation::Random random;  // the credit label's chance; empty for a random one
    std::function<std::unique_ptr<audio::AudioOutput>()> openOutput;
};

// The Windows program: its main window made from the start-up state, the settings saved when
// the session ends.
class Program final : public RunningProgram<MainWindow> {
public:
    // Empty when there is no sound output: the error has been shown and the program ends.
    static std::unique_ptr<Program> Start(ProgramEnvironment environment) {
        return StartOnSoundOutput<Program>(std::move(environment));
    }

    void Show(int showCommand);

private:
    friend RunningProgram;
    Program(ProgramEnvironment environment, std::unique_ptr<audio::AudioOutput> output);

    ProgramEnvironment environment_;
};

}  // namespace stadivox::win32
