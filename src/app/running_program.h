#pragma once

#include <memory>
#include <utility>

#include "app/message.h"
#include "app/start_up.h"
#include "audio/audio_output.h"
#include "audio/preview_player.h"
#include "core/file_system.h"
#include "core/game_folder_lookup.h"

namespace stadivox {

// The running program, whichever shell shows it: the preview player and the shell's main window
// (with its ID dialog), set up in the order the program starts in (the sound output, then the
// settings, the game folder and the language, then the windows), and taken down in reverse, the
// player last. The shell's own program makes its main window from the start-up state.
template <class MainWindow>
class RunningProgram {
public:
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    virtual ~RunningProgram() { mainWindow_.reset(); }

    // Saves what the program ends with; a failure is shown, and the program ends all the same.
    void SaveSettings() {
        if (const auto failure =
                SaveEndState(settingsFolder_, EndStateToSave(mainWindow_->EndState(), startUp_))) {
            messages_.Show(*failure);
        }
    }

    MainWindow& mainWindow() { return *mainWindow_; }
    auto& idDialog() { return mainWindow_->idDialog(); }
    audio::PreviewPlayer& player() { return player_; }

protected:
    // The sound output is opened before anything else. Without one there is no program: the
    // box has been shown, and the program ends. `Environment` names the output's opener and the
    // message service; the program's constructor takes the environment and the output.
    template <class Program, class Environment>
    static std::unique_ptr<Program> StartOnSoundOutput(Environment environment) {
        std::unique_ptr<audio::AudioOutput> output = environment.openOutput();
        if (!output) {
            fs::path settingsFolder = environment.programFolder;
            if constexpr (requires { environment.settingsFolder; }) {
                if (!environment.settingsFolder.empty()) {
                    settingsFolder = environment.settingsFolder;
                }
            }
            environment.messages.Show(
                NoSoundOutputMessage(settingsFolder, environment.programFolder));
            return nullptr;
        }
        return std::unique_ptr<Program>(new Program(std::move(environment), std::move(output)));
    }

    RunningProgram(fs::path settingsFolder, MessageService& messages,
                   std::unique_ptr<audio::AudioOutput> output)
        : settingsFolder_(std::move(settingsFolder)),
          messages_(messages),
          player_(std::move(output)) {}

    // What the main window starts with, read from the settings before any window exists.
    StartUpState ReadStartUp(const GameRegistry& registry) {
        startUp_ = ReadStartUpState(settingsFolder_, registry);
        return startUp_;
    }

private:
    StartUpState startUp_;
    fs::path settingsFolder_;
    MessageService& messages_;
    audio::PreviewPlayer player_;

protected:
    std::unique_ptr<MainWindow> mainWindow_;
};

}  // namespace stadivox
