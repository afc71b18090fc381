// Start-up on a machine where no sound output answers (this test runs with PULSE_SERVER pointing
// nowhere): the built-in error text in the system's box, and the program ends before any window.
#include <windows.h>

#include <gtest/gtest.h>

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

TEST(StartUpWithoutSound, ShowsErrorSoundAndEnds) {
    test::TempFolder program;
    test::GameKeys keys;
    test::MessageRecorder messages;
    NoFolderDialog folders;
    program.Write("english.lng", "[Lang]\r\nErrorSound=never read at this point\r\n");
    const auto started = win32::Program::Start(win32::ProgramEnvironment{
        program.path(), SystemGameRegistry(), messages, folders, {}, [] {
            return std::unique_ptr<audio::AudioOutput>(audio::WaveOutAudioOutput::OpenDefault());
        }});
    EXPECT_EQ(started, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].key, TextKey::NoSoundOutput);
    EXPECT_EQ(messages.shown[0].text, "Не удалось инициализировать подсистему звука");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].modality, MessageModality::ApplicationModal);
    EXPECT_EQ(::FindWindowW(win32::MainWindow::kClassName, nullptr), nullptr)
        << "no window was made";
    EXPECT_FALSE(fs::exists(program / "settings.ini")) << "nothing is saved after a failed start";
}

// Where the saved settings already name the language, the box speaks it, from its file.
TEST(StartUpWithoutSound, SpeaksTheLanguageTheSettingsName) {
    test::TempFolder program;
    test::GameKeys keys;
    test::MessageRecorder messages;
    NoFolderDialog folders;
    program.Write("english.lng", "[Lang]\r\nErrorSound=The sound system could not be started.\r\n");
    program.Write("settings.ini", "[Settings]\r\nEnglish=1\r\nRussian=0\r\n");
    const auto started = win32::Program::Start(win32::ProgramEnvironment{
        program.path(), SystemGameRegistry(), messages, folders, {}, [] {
            return std::unique_ptr<audio::AudioOutput>(audio::WaveOutAudioOutput::OpenDefault());
        }});
    EXPECT_EQ(started, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].key, TextKey::NoSoundOutput);
    EXPECT_EQ(messages.shown[0].text, "The sound system could not be started.");
}

}  // namespace
}  // namespace stadivox
