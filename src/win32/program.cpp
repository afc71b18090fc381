#include "win32/program.h"

#include "app/start_up.h"

namespace stadivox::win32 {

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
    const StartUpState start = ReadStartUpState(environment_.programFolder, *environment_.registry);
    mainWindow_ = std::make_unique<MainWindow>(
        MainWindowEnvironment{environment_.programFolder, environment_.messages,
                              environment_.folderDialog, environment_.random},
        start, player_);
    idDialog_ = std::make_unique<ChantIdDialog>(mainWindow_->hwnd(), *environment_.messages,
                                                mainWindow_->texts());
    mainWindow_->SetIdDialog(idDialog_.get());
    mainWindow_->onLanguageChanged = [this](const LanguageTexts& texts) {
        idDialog_->SetCaptions(texts);
    };
    mainWindow_->onSessionEnding = [this] { SaveSettings(); };
}

Program::~Program() {
    // The dialog refers to the main window's texts and is owned by its window: it goes first.
    idDialog_.reset();
    mainWindow_.reset();
}

void Program::Show(int showCommand) {
    mainWindow_->Show(showCommand);
}

void Program::SaveSettings() {
    if (const auto failure = SaveEndState(environment_.programFolder, mainWindow_->EndState())) {
        environment_.messages->Show(*failure);
    }
}

}  // namespace stadivox::win32
