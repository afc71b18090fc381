// Start-up on a machine where no sound output answers (this test runs with PULSE_SERVER
// pointing nowhere): the error text, and the program ends before any window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "program_fixture.h"

namespace stadivox {
namespace {

using namespace qt;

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
        test::TempFolder prefix;
        test::MessageRecorder messages;
        WinePrefixRegistry registry(prefix.path());
        test::AnsweringFolderDialog folders;
        test::AnsweringQuestions questions;
        program.Write("english.lng",
                      "[Lang]\r\nErrorSound=The sound system could not be started.\r\n");
        if (c.settings) {
            program.Write("settings.ini", *c.settings);
        }
        const auto started = Program::Start(ProgramEnvironment{
            program.path(),
            registry,
            messages,
            folders,
            questions,
            {},
            [] { return std::unique_ptr<audio::AudioOutput>(audio::QtAudioOutput::OpenDefault()); },
            {}});
        EXPECT_EQ(started, nullptr) << c.name;
        ASSERT_EQ(messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages.shown[0].key, TextKey::NoSoundOutput) << c.name;
        EXPECT_EQ(messages.shown[0].text, c.shown) << c.name;
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error) << c.name;
        EXPECT_EQ(messages.shown[0].modality, MessageModality::ApplicationModal) << c.name;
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
