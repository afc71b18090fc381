// Start-up on a machine where no sound output answers (this test runs with PULSE_SERVER
// pointing nowhere): the built-in error text, and the program ends before any window.
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace stadivox {
namespace {

using namespace qt;

TEST(StartUpWithoutSound, ShowsErrorSoundAndEnds) {
    test::TempFolder program;
    test::TempFolder prefix;
    test::MessageRecorder messages;
    WinePrefixRegistry registry(prefix.path());
    test::AnsweringFolderDialog folders;
    test::AnsweringQuestions questions;
    program.Write("english.lng", "[Lang]\r\nErrorSound=never read at this point\r\n");
    const auto started = Program::Start(ProgramEnvironment{
        program.path(),
        registry,
        messages,
        folders,
        questions,
        {},
        [] { return std::unique_ptr<audio::AudioOutput>(audio::QtAudioOutput::OpenDefault()); },
        {}});
    EXPECT_EQ(started, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].key, TextKey::NoSoundOutput);
    EXPECT_EQ(messages.shown[0].text, "Не удалось инициализировать подсистему звука");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].modality, MessageModality::ApplicationModal);
    EXPECT_FALSE(fs::exists(program / "settings.ini")) << "nothing is saved after a failed start";
}

// Where the saved settings already name the language, the box speaks it, from its file.
TEST(StartUpWithoutSound, SpeaksTheLanguageTheSettingsName) {
    test::TempFolder program;
    test::TempFolder prefix;
    test::MessageRecorder messages;
    WinePrefixRegistry registry(prefix.path());
    test::AnsweringFolderDialog folders;
    test::AnsweringQuestions questions;
    program.Write("english.lng", "[Lang]\r\nErrorSound=The sound system could not be started.\r\n");
    program.Write("settings.ini", "[Settings]\r\nEnglish=1\r\nRussian=0\r\n");
    const auto started = Program::Start(ProgramEnvironment{
        program.path(),
        registry,
        messages,
        folders,
        questions,
        {},
        [] { return std::unique_ptr<audio::AudioOutput>(audio::QtAudioOutput::OpenDefault()); },
        {}});
    EXPECT_EQ(started, nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].key, TextKey::NoSoundOutput);
    EXPECT_EQ(messages.shown[0].text, "The sound system could not be started.");
    EXPECT_EQ(messages.shown[0].modality, MessageModality::ApplicationModal);
}

}  // namespace
}  // namespace stadivox
