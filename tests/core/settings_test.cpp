#include "core/settings.h"

#include <gtest/gtest.h>

#include "case_name.h"
#include "temp_folder.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

TEST(Settings, MissingFileGivesNothing) {
    test::TempFolder folder;
    EXPECT_FALSE(LoadSettings(folder / "settings.ini"));
}

TEST(Settings, MissingKeysAndWordsGiveTheirDefaults) {
    test::TempFolder folder;
    const fs::path file =
        folder.Write("settings.ini", "[Settings]\r\nPlaySample=yes\r\nEnglish=\r\nRussian=0x1\r\n");
    const Settings settings = *LoadSettings(file);
    EXPECT_EQ(settings.savedFolder, "Not found DefaultDir");
    EXPECT_EQ(settings.gameFolder, "Not found FM Patch");
    EXPECT_TRUE(settings.playOnClick);
    EXPECT_TRUE(settings.english);
    EXPECT_TRUE(settings.russian);
}

TEST(Settings, PresentEmptyTextIsEmpty) {
    test::TempFolder folder;
    const fs::path file = folder.Write("settings.ini", "[settings]\nfmpath=\nPlaySample=0\n");
    const Settings settings = *LoadSettings(file);
    EXPECT_EQ(settings.gameFolder, "");
    EXPECT_FALSE(settings.playOnClick);
}

TEST(Settings, SavingKeepsEverythingElse) {
    test::TempFolder folder;
    const fs::path file = folder.Write("settings.ini",
                                       "; kept\r\n[Other]\r\nA=1\r\n[Settings]\r\nFMPath=old\r\n"
                                       "Extra=kept\r\n");
    Settings settings;
    settings.savedFolder = "/home/user/Музыка";
    settings.gameFolder = "";
    settings.playOnClick = false;
    settings.english = false;
    settings.russian = false;
    SaveSettings(file, settings);
    EXPECT_EQ(test::ReadBytes(file),
              "; kept\r\n[Other]\r\nA=1\r\n[Settings]\r\nFMPath=\r\nExtra=kept\r\n"
              "DefaultDir=/home/user/Музыка\r\nPlaySample=0\r\nEnglish=0\r\nRussian=0\r\n");
    const Settings back = *LoadSettings(file);
    EXPECT_EQ(back.savedFolder, settings.savedFolder);
    EXPECT_EQ(back.gameFolder, "");
    EXPECT_FALSE(back.english);
    EXPECT_FALSE(back.russian);
}

TEST(Settings, NewFileIsCreated) {
    test::TempFolder folder;
    SaveSettings(folder / "settings.ini", Settings{});
    EXPECT_EQ(test::ReadBytes(folder / "settings.ini"),
              "[Settings]\r\nDefaultDir=Not found DefaultDir\r\nFMPath=Not found FM Patch\r\n"
              "PlaySample=1\r\nEnglish=1\r\nRussian=0\r\n");
}

struct LoudnessCase {
    const char* name;
    const char* stored;  // the line in the file, or null for no line at all
    LoudnessSetting read;
};

class LoudnessReading : public testing::TestWithParam<LoudnessCase> {};

TEST_P(LoudnessReading, GivesTheSettingOrOff) {
    const LoudnessCase& reading = GetParam();
    test::TempFolder folder;
    const fs::path file =
        folder.Write("settings.ini", std::string("[Settings]\r\nFMPath=x\r\n") +
                                         (reading.stored ? reading.stored : "") + "\r\n");
    EXPECT_EQ(LoadSettings(file)->loudness, reading.read);
}

constexpr LoudnessSetting kOff{};

INSTANTIATE_TEST_SUITE_P(
    Cases, LoudnessReading,
    testing::Values(LoudnessCase{"Absent", nullptr, kOff}, LoudnessCase{"Empty", "Loudness=", kOff},
                    LoudnessCase{"Number", "Loudness=-16", {LoudnessMode::Lufs, -16.0}},
                    LoudnessCase{"Fraction", "loudness = \"-14.5\"", {LoudnessMode::Lufs, -14.5}},
                    LoudnessCase{"Quietest", "Loudness=-70", {LoudnessMode::Lufs, -70.0}},
                    LoudnessCase{"Game", "Loudness=game", {LoudnessMode::Game, -16.0}},
                    LoudnessCase{"Word", "Loudness=loud", kOff},
                    LoudnessCase{"GameInCapitals", "Loudness=GAME", kOff},
                    LoudnessCase{"Zero", "Loudness=0", kOff},
                    LoudnessCase{"Positive", "Loudness=3", kOff},
                    LoudnessCase{"TooQuiet", "Loudness=-70.5", kOff},
                    LoudnessCase{"Exponent", "Loudness=-1.6e1", kOff},
                    LoudnessCase{"TrailingText", "Loudness=-16 LUFS", kOff},
                    LoudnessCase{"NotANumber", "Loudness=nan", kOff}),
    test::CaseName());

// The loudness key goes into the file only once a loudness was chosen; from then on it is kept
// (empty while off), and every other line stays as it was.
TEST(Settings, LoudnessRoundTripKeepsEveryOtherLine) {
    test::TempFolder folder;
    const std::string before =
        "; mine\r\n[Settings]\r\nFMPath=C:\\FM\r\nExtra=kept\r\n[Other]\r\nLoudness=-3\r\n";
    const fs::path file = folder.Write("settings.ini", before);
    Settings settings = *LoadSettings(file);
    EXPECT_EQ(settings.loudness, kOff) << "another section's key is not the setting";
    SaveSettings(file, settings);
    const std::string saved =
        "; mine\r\n[Settings]\r\nFMPath=C:\\FM\r\nExtra=kept\r\n"
        "DefaultDir=Not found DefaultDir\r\nPlaySample=1\r\nEnglish=1\r\nRussian=0\r\n";
    EXPECT_EQ(test::ReadBytes(file), saved + "[Other]\r\nLoudness=-3\r\n") << "off adds no key";

    for (const LoudnessSetting& chosen :
         {LoudnessSetting{LoudnessMode::Lufs, -14.5}, LoudnessSetting{LoudnessMode::Game, -16.0},
          LoudnessSetting{LoudnessMode::Lufs, -23.0}, kOff}) {
        settings.loudness = chosen;
        SaveSettings(file, settings);
        EXPECT_EQ(LoadSettings(file)->loudness, chosen) << LoudnessSettingText(chosen);
    }
    EXPECT_EQ(test::ReadBytes(file), saved + "Loudness=\r\n[Other]\r\nLoudness=-3\r\n")
        << "once chosen, the key stays, empty while off";
    settings.loudness = {LoudnessMode::Lufs, -23.0};
    SaveSettings(file, settings);
    EXPECT_NE(test::ReadBytes(file).find("\r\nLoudness=-23\r\n[Other]"), std::string::npos)
        << "the key's line is replaced in place";
}

#ifndef _WIN32
TEST(Settings, FolderWithoutWriteRightsFailsAndKeepsTheFile) {
    test::TempFolder folder;
    const fs::path file = folder.Write("settings.ini", "[Settings]\r\nFMPath=old\r\n");
    fs::permissions(folder.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_all | fs::perms::others_all);
    {
        test::ActAsUnprivilegedUser nobody;
        EXPECT_THROW(SaveSettings(file, Settings{}), FileSystemError);
    }
    EXPECT_EQ(test::ReadBytes(file), "[Settings]\r\nFMPath=old\r\n");
}
#endif

}  // namespace
}  // namespace stadivox
