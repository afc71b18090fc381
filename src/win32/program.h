#pragma once

#include <functional>
#include <memory>

#include "audio/audio_output.h"
#include "audio/preview_player.h"
#include "core/game_folder_lookup.h"
#include "win32/chant_id_dialog.h"
#include "win32/main_window.h"

namespace stadivox::win32 {

// What the program is made of; wWinMain passes the system's own, tests their own.
struct ProgramEnvironment {
    fs::path programFolder;
    const GameRegistry* registry = nullptr;
    MessageService* messages = nullptr;
    FolderDialog* folderDialog = nullptr;
    TypingAnimation::Random random;  // the credit label's chance; empty for a random one
    std::function<std::unique_ptr<audio::AudioOutput>()> openOutput;
};

// The running program: the preview player and both windows, set up in the order the program
// starts in (the sound output, then the settings, the game folder and the language, then the
// windows), and taken down in reverse, the player last.
class Program {
public:
    // Empty when there is no sound output: the error has been shown and the program ends.
    static std::unique_ptr<Program> Start(ProgramEnvironment environment);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    void Show(int showCommand);
    // Saves what the program ends with; a failure is shown, and the program ends all the same.
    void SaveSettings();

    MainWindow& mainWindow() { return *mainWindow_; }
    ChantIdDialog& idDialog() { return *idDialog_; }
    audio::PreviewPlayer& player() { return player_; }

private:
    Program(ProgramEnvironment environment, std::unique_ptr<audio::AudioOutput> output);

    ProgramEnvironment environment_;
    audio::PreviewPlayer player_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<ChantIdDialog> idDialog_;
};

}  // namespace stadivox::win32
