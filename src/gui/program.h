#pragma once

#include <functional>
#include <memory>

#include "audio/audio_output.h"
#include "audio/preview_player.h"
#include "core/game_folder_lookup.h"
#include "gui/chant_id_dialog.h"
#include "gui/main_window.h"

namespace stadivox {

// Names the application for the task bar and the desktop entry. No display name is set: Qt
// would append it to every window title, and the titles are exactly as designed.
void NameTheApplication();

// What the program is made of; main() passes the system's own, tests their own.
struct ProgramEnvironment {
    fs::path programFolder;
    const GameRegistry* registry = nullptr;
    MessageService* messages = nullptr;
    FolderDialog* folderDialog = nullptr;
    Questions* questions = nullptr;
    std::function<int(int)> random;  // the credit label's chance; empty for a random one
    std::function<std::unique_ptr<audio::AudioOutput>()> openOutput;
    fs::path settingsFolder;  // where settings.ini lies; empty for the program's folder
};

// The running program: the preview player and both windows, set up in the order the program
// starts in (the sound output, then the settings, the game folder and the language, then the
// windows), and taken down in reverse, the player last.
class Program {
public:
    // Empty when there is no sound output: the error has been shown and the program ends.
    static std::unique_ptr<Program> Start(ProgramEnvironment environment);
    ~Program();

    void Show();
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

}  // namespace stadivox
