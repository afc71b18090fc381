// Start-up on a machine where no sound output answers (this test runs with PULSE_SERVER pointing
// nowhere): the error text in the system's box, and the program ends before any window.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "audio/wave_out_output_windows.h"
#include "message_recorder.h"
#include "temp_folder.h"
#include "win32/layout.h"
#include "win32/program.h"
#include "windows_game_keys.h"

namespace stadivox {
namespace {

// No folder is ever asked for: the program ends before any window.
class NoFolderDialog final : public win32::FolderDialog {
public:
    std::optional<std::string> ChooseFolder(HWND, const std::string&) override {
        return std::nullopt;
    }
};

// The box is the built-in text while no settings name a language, and the named language's
// text once they do; either way the program ends before any window and saves nothing.
TEST(StartUpWithoutSound, ShowsErrorSoundAndEnds) {
    const struct {
        const char* name;
        std::optional<std::string> settings;  // settings.ini's body; none: no file
        std::string shown;
    } cases[] = {
        {"NoSettings", std::nullopt, "Не удалось инициализировать подсистему звука"},
        {"SettingsNameEnglish", "[Settings]\r\nEnglish=1\r\nRussian=0\r\n",
         "The sound system could not be started."},
    };
    for (const auto& c : cases) {
        test::TempFolder program;
        test::GameKeys keys;
        test::MessageRecorder messages;
        NoFolderDialog folders;
        program.Write("english.lng",
                      "[Lang]\r\nErrorSound=The sound system could not be started.\r\n");
        if (c.settings) {
            program.Write("settings.ini", *c.settings);
        }
        const auto started = win32::Program::Start(win32::ProgramEnvironment{
            program.path(), SystemGameRegistry(), messages, folders, {}, [] {
                return std::unique_ptr<audio::AudioOutput>(
                    audio::WaveOutAudioOutput::OpenDefault());
            }});
        EXPECT_EQ(started, nullptr) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].key, TextKey::NoSoundOutput) << c.name;
        EXPECT_EQ(messages.shown[0].text, c.shown) << c.name;
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error) << c.name;
        EXPECT_EQ(messages.shown[0].modality, MessageModality::ApplicationModal) << c.name;
        EXPECT_EQ(::FindWindowW(win32::MainWindow::kClassName, nullptr), nullptr)
            << "no window was made";
        // Nothing is saved after a failed start.
        if (c.settings) {
            EXPECT_EQ(test::ReadBytes(program / "settings.ini"), *c.settings) << c.name;
        } else {
            EXPECT_FALSE(fs::exists(program / "settings.ini")) << c.name;
        }
    }
}

}  // namespace
}  // namespace stadivox
