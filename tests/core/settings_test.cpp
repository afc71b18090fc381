#include "core/settings.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(settings.defaultDir, "Not found DefaultDir");
    EXPECT_EQ(settings.fmPath, "Not found FM Patch");
    EXPECT_TRUE(settings.playSample);
    EXPECT_TRUE(settings.english);
    EXPECT_TRUE(settings.russian);
}

TEST(Settings, PresentEmptyTextIsEmpty) {
    test::TempFolder folder;
    const fs::path file = folder.Write("settings.ini", "[settings]\nfmpath=\nPlaySample=0\n");
    const Settings settings = *LoadSettings(file);
    EXPECT_EQ(settings.fmPath, "");
    EXPECT_FALSE(settings.playSample);
}

TEST(Settings, SavingKeepsEverythingElse) {
    test::TempFolder folder;
    const fs::path file = folder.Write("settings.ini",
                                       "; kept\r\n[Other]\r\nA=1\r\n[Settings]\r\nFMPath=old\r\n"
                                       "Extra=kept\r\n");
    Settings settings;
    settings.defaultDir = "/home/user/Музыка";
    settings.fmPath = "";
    settings.playSample = false;
    settings.english = false;
    settings.russian = false;
    SaveSettings(file, settings);
    EXPECT_EQ(test::ReadBytes(file),
              "; kept\r\n[Other]\r\nA=1\r\n[Settings]\r\nFMPath=\r\nExtra=kept\r\n"
              "DefaultDir=/home/user/Музыка\r\nPlaySample=0\r\nEnglish=0\r\nRussian=0\r\n");
    const Settings back = *LoadSettings(file);
    EXPECT_EQ(back.defaultDir, settings.defaultDir);
    EXPECT_EQ(back.fmPath, "");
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
