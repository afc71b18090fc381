#include "core/game_folder_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.h"
#include "temp_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "windows_game_keys.h"
#else
#include "core/wine_registry.h"
#endif

namespace stadivox {
namespace {

#ifndef _WIN32
// A Wine prefix as Wine lays it out: drive_c, the dosdevices links and system.reg.
class WinePrefix {
public:
    WinePrefix() {
        fs::create_directories(folder.path() / "drive_c/Games/FM 2009");
        fs::create_directories(folder.path() / "dosdevices");
        fs::create_directory_symlink("../drive_c", folder.path() / "dosdevices/c:");
        fs::create_directory_symlink("/", folder.path() / "dosdevices/z:");
    }
    void Registry(const std::string& keys) const {
        folder.Write("system.reg",
                     "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
                     "#arch=win64\n\n" +
                         keys);
    }
    std::string Find() const { return FindGameFolder(WinePrefixRegistry(folder.path())); }
    std::string DriveC(const std::string& rest) const {
        return Utf8FromPath(fs::canonical(folder.path() / "drive_c")) + rest;
    }

    test::TempFolder folder;
};

std::string Key(const std::string& name, const std::string& values, bool wow64 = true) {
    return std::string("[Software\\\\") + (wow64 ? "Wow6432Node\\\\" : "") +
           "Sports Interactive Ltd\\\\Installs\\\\" + name + "] 1797322413\n#time=1d9\n" + values +
           "\n";
}

TEST(WineRegistry, DemoKeyWinsOverTheFullGame) {
    WinePrefix prefix;
    prefix.Registry(Key("Football Manager 2009", "\"Path\"=\"C:\\\\Games\\\\Full\"") +
                    Key("FM2009 Demo", "\"Path\"=\"C:\\\\Games\\\\FM 2009\""));
    EXPECT_EQ(prefix.Find(), prefix.DriveC("/Games/FM 2009"));
}

TEST(WineRegistry, FullGameWhenNoDemo) {
    WinePrefix prefix;
    prefix.Registry(Key("Football Manager 2009", "\"path\"=str(2):\"C:\\\\Games\\\\FM 2009\\\\\""));
    EXPECT_EQ(prefix.Find(), prefix.DriveC("/Games/FM 2009/"));
}

TEST(WineRegistry, DemoKeyWithoutPathGivesAnEmptyFolder) {
    WinePrefix prefix;
    prefix.Registry(Key("FM2009 Demo", "\"Version\"=\"1.0\"") +
                    Key("Football Manager 2009", "\"Path\"=\"C:\\\\Games\\\\Full\""));
    EXPECT_EQ(prefix.Find(), "");
}

TEST(WineRegistry, ThirtyTwoBitPrefixAndEscapedText) {
    WinePrefix prefix;
    // "Игры" written as Wine writes non-ASCII text, and a quote inside the value.
    prefix.Registry(Key(
        "FM2009 Demo", "\"Path\"=\"Z:\\\\tmp\\\\\\x0418\\x0433\\x0440\\x044b \\\"FM\\\"\"", false));
    EXPECT_EQ(prefix.Find(), "/tmp/Игры \"FM\"");
}

// A value leads to a folder on the prefix's drives or to none: never out of them.
struct PathValueCase {
    const char* name;
    std::string value;                    // as system.reg holds it
    std::optional<std::string> onDriveC;  // the folder below drive_c, or none
};

void PrintTo(const PathValueCase& c, std::ostream* out) {
    *out << c.name;
}

class WinePathValueTest : public testing::TestWithParam<PathValueCase> {};

TEST_P(WinePathValueTest, StaysOnThePrefixsDrives) {
    WinePrefix prefix;
    prefix.Registry(Key("FM2009 Demo", "\"Path\"=\"" + GetParam().value + "\""));
    const auto& onDriveC = GetParam().onDriveC;
    EXPECT_EQ(prefix.Find(), onDriveC ? prefix.DriveC(*onDriveC) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, WinePathValueTest,
    testing::Values(PathValueCase{"ParentFoldersStopAtTheDriveRoot",
                                  "C:\\\\..\\\\..\\\\Games\\\\.\\\\FM", "/Games/FM"},
                    PathValueCase{"ParentFolderWithinTheDrive",
                                  "C:\\\\Games\\\\Old\\\\..\\\\FM\\\\", "/Games/FM/"},
                    PathValueCase{"SlashesAndRepeatedSeparators", "c:/Games//FM", "/Games/FM"},
                    PathValueCase{"DriveRootOnly", "C:", "/"},
                    PathValueCase{"RelativePathNamesNoFolder", "Games\\\\FM", std::nullopt},
                    PathValueCase{"UnixPathNamesNoFolder", "/etc", std::nullopt},
                    PathValueCase{"DriveThePrefixLacks", "Q:\\\\FM", std::nullopt},
                    // A NUL would cut the path short, and "..\0" would then be "..".
                    PathValueCase{"NulNamesNoFolder", "C:\\\\..\\0\\\\..\\0\\\\etc", std::nullopt}),
    test::CaseName());

TEST(WineRegistry, NoKeysGiveDriveC) {
    WinePrefix prefix;
    prefix.Registry(Key("Another Game", "\"Path\"=\"C:\\\\x\""));
    EXPECT_EQ(prefix.Find(), prefix.DriveC("/"));
    test::TempFolder empty;
    EXPECT_EQ(FindGameFolder(WinePrefixRegistry(empty / "no prefix")), "/");
}
#else
using test::GameKeys;

TEST(WindowsRegistry, DemoKeyWinsOverTheFullGame) {
    GameKeys keys;
    keys.Add(kFullGameKey, L"C:\\Games\\Full");
    keys.Add(kDemoKey, L"D:\\Игры\\FM 2009");
    EXPECT_EQ(FindGameFolder(SystemGameRegistry()), "D:\\Игры\\FM 2009");
}

TEST(WindowsRegistry, FullGameWhenNoDemo) {
    GameKeys keys;
    keys.Add(kFullGameKey, L"C:\\Games\\Full");
    EXPECT_EQ(FindGameFolder(SystemGameRegistry()), "C:\\Games\\Full");
}

TEST(WindowsRegistry, DemoKeyWithoutPathGivesAnEmptyFolder) {
    GameKeys keys;
    keys.Add(kDemoKey, nullptr);
    keys.Add(kFullGameKey, L"C:\\Games\\Full");
    EXPECT_EQ(FindGameFolder(SystemGameRegistry()), "");
}

TEST(WindowsRegistry, NoKeyGivesDriveC) {
    GameKeys keys;
    EXPECT_EQ(FindGameFolder(SystemGameRegistry()), "c:\\");
}

TEST(WindowsRegistry, KeysOfThe64BitViewAreNotTheGames) {
    GameKeys keys;
    HKEY handle = nullptr;
    const std::wstring name = PathFromUtf8(kDemoKey).wstring();
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0,
                                KEY_WRITE | KEY_WOW64_64KEY, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(handle);
    EXPECT_EQ(FindGameFolder(SystemGameRegistry()), "c:\\");
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), KEY_WOW64_64KEY, 0);
}
#endif

}  // namespace
}  // namespace stadivox
