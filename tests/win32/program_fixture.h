#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/wave_out_output_windows.h"
#include "message_recorder.h"
#include "temp_folder.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/program.h"
#include "window_driver.h"
#include "windows_game_keys.h"

namespace stadivox::test {

// Answers the folder dialog as the test says, instead of waiting for a person.
class AnsweringFolderDialog final : public win32::FolderDialog {
public:
    std::optional<std::string> ChooseFolder(HWND, const std::string& start) override {
        starts.push_back(start);
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> starts;
};

// The program as wWinMain puts it together, in a program folder of its own (with the shipped
// language files), with the machine's registry (the game's keys removed before and after) and
// the system's sound output, its message boxes recorded.
class ProgramFixture : public testing::Test {
protected:
    ProgramFixture() {
        for (const char* language : {"english.lng", "russian.lng"}) {
            fs::copy_file(PathFromUtf8(std::string(STADIVOX_LANGUAGE_FOLDER) + "/" + language),
                          program.path() / language);
        }
        std::error_code ignored;
        startFolder_ = fs::current_path(ignored);
    }
    ~ProgramFixture() override {
        Stop();
        std::error_code ignored;
        fs::current_path(startFolder_, ignored);
        // A quit request left by a test must not end the next test's loops.
        MSG message{};
        while (::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    void Start() {
        running = win32::Program::Start(
            win32::ProgramEnvironment{program.path(), SystemGameRegistry(), *messageService,
                                      folderDialog, [](int) { return 1; },
                                      [] {
                                          return std::unique_ptr<audio::AudioOutput>(
                                              audio::WaveOutAudioOutput::OpenDefault());
                                      }});
        ASSERT_NE(running, nullptr) << "needs a sound server; ./scripts/test starts one";
        running->Show(SW_SHOWNORMAL);
        ProcessMessages();
    }

    // Ends the program as wWinMain does when the loop has ended: the settings are saved, then
    // everything goes.
    void Stop() {
        if (running) {
            running->SaveSettings();
            running.reset();
        }
    }

    // Closes the main window as a user does and runs the program's loop to its end.
    int CloseAndRunToTheEnd() {
        ::PostMessageW(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
        const int status = win32::RunMessageLoop(Window());
        Stop();
        return status;
    }

    HWND Window() const { return running->mainWindow().hwnd(); }
    HWND Control(int id) const { return running->mainWindow().Control(id); }
    win32::MainWindow& Main() const { return running->mainWindow(); }
    win32::ChantIdDialog& Dialog() const { return running->idDialog(); }
    HWND DialogControl(int id) const { return Dialog().Control(id); }
    HWND Files() const { return Control(win32::kFileListId); }
    HWND Folders() const { return Control(win32::kFolderListId); }
    std::string GameFolder() const { return Text(Control(win32::kGameFolderEditId)); }
    std::string PathLabel() const { return Text(Control(win32::kGameFolderLabelId)); }
    std::string CurrentFolder() const { return Main().folderList().currentFolder(); }

    std::vector<std::string> ItemTexts(HWND list) const {
        std::vector<std::string> texts;
        for (int i = 0; i < ItemCount(list); ++i) {
            texts.push_back(ItemText(list, i));
        }
        return texts;
    }

    void WriteSettings(const std::string& body) const {
        program.Write("settings.ini", "[Settings]\r\n" + body);
    }

    TempFolder program;
    GameKeys keys;
    MessageRecorder messages;
    // Where the program's boxes go: recorded, unless a test shows the system's own.
    MessageService* messageService = &messages;
    AnsweringFolderDialog folderDialog;
    std::unique_ptr<win32::Program> running;

private:
    fs::path startFolder_;
};

}  // namespace stadivox::test
