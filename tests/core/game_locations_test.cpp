// Finding the game where players keep it: fake homes with each kind of prefix and launcher.
#include "core/game_locations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "fake_home.h"
#include "temp_folder.h"

#include "core/game_folder.h"
#include "core/game_folder_lookup.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>

#include "windows_game_keys.h"
#else
#include <sys/stat.h>

#include "core/game_places.h"
#include "scoped_environment.h"
#endif

namespace stadivox {
namespace {

#ifndef _WIN32
using Key = test::FakeHome::Key;
constexpr auto kFull = GameEdition::Full;
constexpr auto kDemo = GameEdition::Demo;

// A game expected in a home: its folder relative to the home.
struct Expected {
    std::string folder;
    GameSource source;
    GameEdition edition;
};

struct PlacesCase {
    const char* name;
    std::function<void(const test::FakeHome&)> build;
    std::vector<Expected> games;  // in the order found
    bool winePrefix = false;      // $WINEPREFIX names <home>/prefix
};

void PrintTo(const PlacesCase& c, std::ostream* out) {
    *out << c.name;
}

HomeFolders FoldersOf(const test::FakeHome& home, bool winePrefix) {
    HomeFolders folders{home.root(), home / ".config", home / ".local/share", std::nullopt};
    if (winePrefix) {
        folders.winePrefix = home / "prefix";
    }
    return folders;
}

// The games found, each folder made canonical, so that a folder reached through the prefix's
// drive link compares with the folder as the test made it.
std::vector<std::string> Shown(const std::vector<FoundGame>& games) {
    std::vector<std::string> shown;
    for (const FoundGame& game : games) {
        std::error_code error;
        const fs::path canonical = fs::canonical(PathFromUtf8(game.folder), error);
        shown.push_back(Utf8FromPath(error ? PathFromUtf8(game.folder) : canonical) + " " +
                        std::string(SourceName(game.source)) + " " +
                        std::string(EditionName(game.edition)));
    }
    return shown;
}

std::vector<std::string> Shown(const test::FakeHome& home, const std::vector<Expected>& games) {
    std::vector<std::string> shown;
    for (const Expected& game : games) {
        shown.push_back(Utf8FromPath(fs::canonical(home / game.folder)) + " " +
                        std::string(SourceName(game.source)) + " " +
                        std::string(EditionName(game.edition)));
    }
    return shown;
}

void SteamLibraryElsewhere(const test::FakeHome& home) {
    home.LibraryFolders(home / ".local/share/Steam",
                        {home / ".local/share/Steam", home / "disk/SteamLibrary"});
    home.SteamApp(home / "disk/SteamLibrary", "10800", "Football Manager 2009",
                  "football manager 2009");
}

class GamePlacesTest : public testing::TestWithParam<PlacesCase> {};

TEST_P(GamePlacesTest, FindsExactlyTheGames) {
    const PlacesCase& c = GetParam();
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    c.build(home);
    const std::vector<FoundGame> found = FindGames(FoldersOf(home, c.winePrefix));
    EXPECT_EQ(Shown(found), Shown(home, c.games));
    for (const FoundGame& game : found) {
        EXPECT_FALSE(EndsWithSeparator(game.folder)) << game.folder;
    }
}

const std::string kInDriveC = "/drive_c/Games/FM 2009";

INSTANTIATE_TEST_SUITE_P(
    Places, GamePlacesTest,
    testing::Values(
        PlacesCase{"WinePrefixVariable",
                   [](const test::FakeHome& home) {
                       home.Prefix("prefix", {{kFull, "Games/FM 2009"}});
                   },
                   {{"prefix" + kInDriveC, GameSource::Wine, kFull}},
                   true},
        PlacesCase{"DotWineDemoThenFullAnd32BitKeys",
                   [](const test::FakeHome& home) {
                       home.Prefix(".wine", {{kFull, "Games/Full", true, false},
                                             {kDemo, "Games/Demo", true, false}});
                   },
                   {{".wine/drive_c/Games/Demo", GameSource::Wine, kDemo},
                    {".wine/drive_c/Games/Full", GameSource::Wine, kFull}}},
        PlacesCase{"WinePrefixVariableBeforeDotWine",
                   [](const test::FakeHome& home) {
                       home.Prefix(".wine", {{kFull, "Games/FM 2009"}});
                       home.Prefix("prefix", {{kDemo, "Games/FM 2009"}});
                   },
                   {{"prefix" + kInDriveC, GameSource::Wine, kDemo},
                    {".wine" + kInDriveC, GameSource::Wine, kFull}},
                   true},
        PlacesCase{"SteamCopyByItsManifest",
                   [](const test::FakeHome& home) {
                       home.SteamApp(home / ".local/share/Steam", "10800", "Football Manager 2009",
                                     "football manager 2009");
                   },
                   {{".local/share/Steam/steamapps/common/football manager 2009", GameSource::Steam,
                     kFull}}},
        PlacesCase{"SteamLibraryNamedInLibraryFolders",
                   SteamLibraryElsewhere,
                   {{"disk/SteamLibrary/steamapps/common/football manager 2009", GameSource::Steam,
                     kFull}}},
        PlacesCase{"SteamLibraryInTheOlderLayout",
                   [](const test::FakeHome& home) {
                       home.Write(".steam/steam/steamapps/libraryfolders.vdf",
                                  "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n"
                                  "\t\"1\"\t\t\"" +
                                      test::VdfQuoted(Utf8FromPath(home / "old library")) +
                                      "\"\n}\n");
                       home.SteamApp(home / "old library", "1", "FM2009 Demo", "FM2009 Demo");
                   },
                   {{"old library/steamapps/common/FM2009 Demo", GameSource::Steam, kDemo}}},
        PlacesCase{"FlatpakSteamAndItsProtonPrefix",
                   [](const test::FakeHome& home) {
                       const fs::path steam = home /
                                              ".var/app/com.valvesoftware.Steam/.local/"
                                              "share/Steam";
                       home.Prefix(Utf8FromPath(steam / "steamapps/compatdata/2001/pfx"),
                                   {{kFull, "Games/FM 2009"}});
                       home.Prefix(Utf8FromPath(steam / "steamapps/compatdata/2002/pfx"), {});
                   },
                   {{".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
                     "compatdata/2001/pfx" +
                         kInDriveC,
                     GameSource::Proton, kFull}}},
        PlacesCase{"LutrisGameFilesInConfigAndData",
                   [](const test::FakeHome& home) {
                       home.Prefix("Games/fm2009", {{kFull, "FM"}});
                       home.Prefix("Games/fmdemo", {{kDemo, "FM"}});
                       home.Write(".config/lutris/games/fm-2009-1.yml",
                                  "game:\n  exe: drive_c/FM/fm.exe\n  prefix: " +
                                      Utf8FromPath(home / "Games/fm2009") +
                                      "\nwine:\n  version: lutris-7.2\n");
                       home.Write(".local/share/lutris/games/fm-demo.yml",
                                  "game:\n  prefix: ~/Games/fmdemo\n");
                   },
                   {{"Games/fm2009/drive_c/FM", GameSource::Lutris, kFull},
                    {"Games/fmdemo/drive_c/FM", GameSource::Lutris, kDemo}}},
        PlacesCase{"BottlesAndTheFlatpaksBottles",
                   [](const test::FakeHome& home) {
                       home.Prefix(".local/share/bottles/bottles/Games", {{kFull, "FM"}});
                       home.Prefix(".var/app/com.usebottles.bottles/data/bottles/bottles/Demo",
                                   {{kDemo, "FM"}});
                   },
                   {{".local/share/bottles/bottles/Games/drive_c/FM", GameSource::Bottles, kFull},
                    {".var/app/com.usebottles.bottles/data/bottles/bottles/Demo/drive_c/FM",
                     GameSource::Bottles, kDemo}}},
        PlacesCase{
            "HeroicSettingsThenItsPrefixFolders",
            [](const test::FakeHome& home) {
                home.Prefix("elsewhere/fm", {{kFull, "FM"}});
                home.Prefix("Games/Heroic/Prefixes/default/FM Demo", {{kDemo, "FM"}});
                home.Prefix("Games/Heroic/Prefixes/Old", {{kFull, "Old FM"}});
                home.Write(
                    ".var/app/com.heroicgameslauncher.hgl/config/heroic/"
                    "GamesConfig/abc.json",
                    "{\"abc\": {\"winePrefix\": \"" + Utf8FromPath(home / "elsewhere/fm") +
                        "\", \"wineVersion\": {\"type\": \"wine\"}},"
                        " \"version\": \"v0\"}");
            },
            {{"elsewhere/fm/drive_c/FM", GameSource::Heroic, kFull},
             {"Games/Heroic/Prefixes/Old/drive_c/Old FM", GameSource::Heroic, kFull},
             {"Games/Heroic/Prefixes/default/FM Demo/drive_c/FM", GameSource::Heroic, kDemo}}},
        PlacesCase{"PlayOnLinuxAndCrossOver",
                   [](const test::FakeHome& home) {
                       home.Prefix(".PlayOnLinux/wineprefix/FM2009", {{kFull, "FM"}});
                       home.Prefix(".cxoffice/Football", {{kDemo, "FM"}});
                   },
                   {{".PlayOnLinux/wineprefix/FM2009/drive_c/FM", GameSource::PlayOnLinux, kFull},
                    {".cxoffice/Football/drive_c/FM", GameSource::CrossOver, kDemo}}},
        // Only folders that hold the game's data count.
        PlacesCase{"PrefixesAndLibrariesWithoutTheGame",
                   [](const test::FakeHome& home) {
                       home.Prefix(".wine", {{kFull, "Games/FM 2009", false}});
                       home.Prefix(".cxoffice/Empty", {});
                       home.Write(".cxoffice/NoRegistry/drive_c/FM/data/x", "");
                       home.SteamApp(home / ".local/share/Steam", "440", "Team Fortress 2", "tf");
                       home.SteamApp(home / ".local/share/Steam", "10800", "Football Manager 2009",
                                     "Football Manager 2009", false);
                       // A manifest whose folder would lead out of the library.
                       home.SteamApp(home / ".local/share/Steam", "10801", "Football Manager 2009",
                                     "..");
                       home.Write(".config/lutris/games/gone.yml",
                                  "game:\n  prefix: /nonexistent/prefix\n");
                   },
                   {}},
        // One folder reached through two places counts once, named by the first.
        PlacesCase{"EachFolderOnce",
                   [](const test::FakeHome& home) {
                       SteamLibraryElsewhere(home);
                       fs::create_directories(home / ".steam");
                       fs::create_directory_symlink(home / ".local/share/Steam",
                                                    home / ".steam/steam");
                       home.Prefix(".wine", {{kFull, "Games/FM 2009"}});
                       home.Write(".config/lutris/games/wine.yml", "game:\n  prefix: ~/.wine\n");
                   },
                   {{".wine" + kInDriveC, GameSource::Wine, kFull},
                    {"disk/SteamLibrary/steamapps/common/football manager 2009", GameSource::Steam,
                     kFull}},
                   false}),
    test::CaseName());

// A launcher file that cannot be read as one never stops the search: that place is passed over
// and every other game is still found.
TEST(GamePlaces, BrokenLauncherFilesAreSkipped) {
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    home.Prefix(".cxoffice/Football", {{kFull, "FM"}});
    const std::string huge(kMaxLauncherFileSize + 1, ' ');
    home.Write(".config/lutris/games/broken.yml", "game: [prefix: {");
    home.Write(".config/lutris/games/huge.yml",
               "game:\n  prefix: " + Utf8FromPath(home / ".cxoffice/Football") + "\n" + huge);
    home.Write(".config/lutris/games/list.yml", "game:\n  prefix: [a, b]\n");
    home.Write(".config/lutris/games/deep.yml", std::string(100000, '[') + "\n");
    ASSERT_EQ(::mkfifo(Utf8FromPath(home / ".config/lutris/games/fifo.yml").c_str(), 0600), 0);
    fs::create_directories(home / ".local/share/lutris/games");
    fs::create_symlink("loop.yml", home / ".local/share/lutris/games/loop.yml");
    home.Write(".config/heroic/GamesConfig/broken.json", "{\"a\": {\"winePrefix\": ");
    home.Write(".config/heroic/GamesConfig/deep.json", std::string(100000, '['));
    home.Write(".local/share/Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" {");
    home.Write(".local/share/Steam/steamapps/appmanifest_1.acf", std::string(10000, '{'));
    fs::create_directories(home / ".local/share/bottles");
    fs::create_directory_symlink("bottles", home / ".local/share/bottles/bottles");
    // A bottle whose registry is no file: reading it must not wait for a writer.
    fs::create_directories(home / ".local/share/bottles/x");
    fs::create_directories(home / ".PlayOnLinux/wineprefix/fifo");
    ASSERT_EQ(
        ::mkfifo(Utf8FromPath(home / ".PlayOnLinux/wineprefix/fifo/system.reg").c_str(), 0600), 0);
    // A registry too large to be a prefix's (sparse: no disk is spent), holding the game's key.
    home.Prefix(".PlayOnLinux/wineprefix/huge", {{kFull, "FM"}});
    fs::resize_file(home / ".PlayOnLinux/wineprefix/huge/system.reg", 257 * 1024 * 1024);
    home.Prefix(".PlayOnLinux/wineprefix/locked", {{kFull, "FM"}});
    fs::permissions(home / ".PlayOnLinux/wineprefix/locked/system.reg", fs::perms::none);

    const std::vector<std::string> found = Shown(FindGames(FoldersOf(home, false)));
    const std::vector<std::string> expected =
        Shown(home, {{".PlayOnLinux/wineprefix/locked/drive_c/FM", GameSource::PlayOnLinux, kFull},
                     {".cxoffice/Football/drive_c/FM", GameSource::CrossOver, kFull}});
    // Root reads the locked registry; anyone else passes it over.
    if (found.size() == 2) {
        EXPECT_EQ(found, expected);
    } else {
        EXPECT_EQ(found, std::vector<std::string>{expected.back()});
    }
}

// Every kind of place at once, with prefixes without the game among them: exactly the games,
// in the order of the places.
TEST(GamePlaces, EveryPlaceAtOnce) {
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    home.Prefix("prefix", {});
    home.Prefix(".wine", {{kDemo, "Games/FM 2009"}});
    SteamLibraryElsewhere(home);
    home.Prefix(".local/share/Steam/steamapps/compatdata/3/pfx", {{kFull, "FM"}});
    home.Prefix(".local/share/Steam/steamapps/compatdata/4/pfx", {});
    home.Prefix("Games/lutris", {{kFull, "FM"}});
    home.Write(".config/lutris/games/fm.yml", "game:\n  prefix: ~/Games/lutris\n");
    home.Prefix(".local/share/bottles/bottles/Games", {{kFull, "FM"}});
    home.Prefix(".local/share/bottles/bottles/Other", {});
    home.Prefix("Games/Heroic/Prefixes/FM", {{kDemo, "FM"}});
    home.Prefix(".PlayOnLinux/wineprefix/FM", {{kFull, "FM"}});
    home.Prefix(".cxoffice/FM", {{kFull, "FM"}});
    home.Prefix(".cxoffice/Office", {});
    EXPECT_EQ(
        Shown(FindGames(FoldersOf(home, true))),
        Shown(home,
              {
                  {".wine" + kInDriveC, GameSource::Wine, kDemo},
                  {"disk/SteamLibrary/steamapps/common/football manager 2009", GameSource::Steam,
                   kFull},
                  {".local/share/Steam/steamapps/compatdata/3/pfx/drive_c/FM", GameSource::Proton,
                   kFull},
                  {"Games/lutris/drive_c/FM", GameSource::Lutris, kFull},
                  {".local/share/bottles/bottles/Games/drive_c/FM", GameSource::Bottles, kFull},
                  {"Games/Heroic/Prefixes/FM/drive_c/FM", GameSource::Heroic, kDemo},
                  {".PlayOnLinux/wineprefix/FM/drive_c/FM", GameSource::PlayOnLinux, kFull},
                  {".cxoffice/FM/drive_c/FM", GameSource::CrossOver, kFull},
              }));
}

TEST(GamePlaces, XdgFoldersAreHonoured) {
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    test::ScopedEnvironment environment;
    environment.Set("HOME", Utf8FromPath(home.root()));
    environment.Set("XDG_CONFIG_HOME", Utf8FromPath(home / "config"));
    environment.Set("XDG_DATA_HOME", Utf8FromPath(home / "data"));
    environment.Set("WINEPREFIX", std::nullopt);
    home.Prefix("Games/lutris", {{kFull, "FM"}});
    home.Write("config/lutris/games/fm.yml", "game:\n  prefix: ~/Games/lutris\n");
    home.Prefix("data/bottles/bottles/Games", {{kDemo, "FM"}});
    // The default folders are not where this user's launchers keep their files.
    home.Prefix(".local/share/bottles/bottles/Default", {{kFull, "FM"}});
    EXPECT_EQ(Shown(FindInstalledGames()),
              Shown(home, {{"Games/lutris/drive_c/FM", GameSource::Lutris, kFull},
                           {"data/bottles/bottles/Games/drive_c/FM", GameSource::Bottles, kDemo}}));

    // A relative XDG folder counts as unset.
    environment.Set("XDG_DATA_HOME", "data");
    const HomeFolders folders = HomeFoldersFromEnvironment();
    EXPECT_EQ(folders.dataHome, home / ".local/share");
    EXPECT_EQ(folders.configHome, home / "config");
}

// Where the default prefix holds neither of the game's keys, the windows' start-up takes the
// first game found elsewhere; where a key opens, that key decides as before.
TEST(GamePlaces, StartUpFallsBackToTheFirstGameFound) {
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    test::ScopedEnvironment environment;
    environment.Set("HOME", Utf8FromPath(home.root()));
    environment.Set("XDG_CONFIG_HOME", std::nullopt);
    environment.Set("XDG_DATA_HOME", std::nullopt);
    environment.Set("WINEPREFIX", Utf8FromPath(home / "prefix"));
    home.Prefix("prefix", {});
    home.Prefix(".cxoffice/FM", {{kFull, "FM"}});
    home.Prefix(".PlayOnLinux/wineprefix/FM", {{kDemo, "FM"}});
    const std::string found = FindGameFolder(SystemGameRegistry());
    EXPECT_EQ(fs::canonical(PathFromUtf8(found)),
              fs::canonical(home / ".PlayOnLinux/wineprefix/FM/drive_c/FM"));
}
#else
// Steam's folder as its own keys name it, for the user (SteamPath) or the machine's 32-bit view
// (InstallPath), set for one test and put back as it was.
class SteamKey {
public:
    SteamKey(HKEY root, const wchar_t* value, REGSAM view)
        : root_(root), value_(value), view_(view) {
        if (::RegCreateKeyExW(root_, L"Software\\Valve\\Steam", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE | view_, nullptr, &key_,
                              &disposition_) != ERROR_SUCCESS) {
            key_ = nullptr;
            return;
        }
        DWORD type = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(key_, value_, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            saved_.resize(size);
            ::RegQueryValueExW(key_, value_, nullptr, &type, saved_.data(), &size);
            savedType_ = type;
            hadValue_ = true;
        }
    }
    SteamKey(const SteamKey&) = delete;
    SteamKey& operator=(const SteamKey&) = delete;
    ~SteamKey() {
        if (key_ == nullptr) {
            return;
        }
        if (hadValue_) {
            ::RegSetValueExW(key_, value_, 0, savedType_, saved_.data(),
                             static_cast<DWORD>(saved_.size()));
        } else {
            ::RegDeleteValueW(key_, value_);
        }
        ::RegCloseKey(key_);
        // A key made for the test goes again: no Steam is left behind in the prefix.
        if (disposition_ == REG_CREATED_NEW_KEY) {
            ::RegDeleteKeyExW(root_, L"Software\\Valve\\Steam", view_, 0);
        }
    }

    void Set(const fs::path& folder) const {
        ASSERT_NE(key_, nullptr);
        const std::wstring text = folder.wstring();
        ::RegSetValueExW(key_, value_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

private:
    HKEY root_;
    const wchar_t* value_;
    REGSAM view_;
    HKEY key_ = nullptr;
    DWORD disposition_ = 0;
    std::vector<BYTE> saved_;
    DWORD savedType_ = REG_SZ;
    bool hadValue_ = false;
};

TEST(WindowsGamePlaces, KeysThenSteamsCopiesInEveryLibrary) {
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    const test::GameKeys keys;
    const SteamKey user(HKEY_CURRENT_USER, L"SteamPath", 0);
    const SteamKey machine(HKEY_LOCAL_MACHINE, L"InstallPath", KEY_WOW64_32KEY);
    // Steam writes its own folder with "/" separators; libraryfolders.vdf escapes backslashes.
    std::wstring steamText = (home / "Steam").wstring();
    std::replace(steamText.begin(), steamText.end(), L'\\', L'/');
    user.Set(fs::path(steamText));
    machine.Set(home / "Machine Steam");
    home.LibraryFolders(home / "Steam", {home / "Steam", home / "D" / "SteamLibrary"});
    home.SteamApp(home / "D" / "SteamLibrary", "10800", "Football Manager 2009",
                  "Football Manager 2009");
    home.SteamApp(home / "Machine Steam", "10801", "FM2009 Demo", "FM2009 Demo");
    home.SteamApp(home / "Steam", "440", "Team Fortress 2", "Team Fortress 2");
    fs::create_directories(home / "Retail" / "data");
    keys.Add(kFullGameKey, (home / "Retail").wstring().c_str());

    const std::vector<FoundGame> found = FindInstalledGames();
    ASSERT_EQ(found.size(), 3u);
    const auto same = [](const FoundGame& game, const fs::path& folderPath, GameSource source,
                         GameEdition edition) {
        return fs::equivalent(PathFromUtf8(game.folder), folderPath) && game.source == source &&
               game.edition == edition;
    };
    EXPECT_TRUE(same(found[0], home / "Retail", GameSource::Registry, GameEdition::Full));
    EXPECT_TRUE(same(found[1], home / "D/SteamLibrary/steamapps/common/Football Manager 2009",
                     GameSource::Steam, GameEdition::Full));
    EXPECT_TRUE(same(found[2], home / "Machine Steam/steamapps/common/FM2009 Demo",
                     GameSource::Steam, GameEdition::Demo));
}

// Without the game's keys, the windows' start-up takes Steam's copy; with them, the keys decide.
TEST(WindowsGamePlaces, StartUpFallsBackToSteamsCopy) {
    test::TempFolder folder;
    const test::FakeHome home(folder.path());
    const test::GameKeys keys;
    const SteamKey user(HKEY_CURRENT_USER, L"SteamPath", 0);
    user.Set(home / "Steam");
    home.SteamApp(home / "Steam", "10800", "Football Manager 2009", "Football Manager 2009");
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(FindGameFolder(SystemGameRegistry())),
                               home / "Steam/steamapps/common/Football Manager 2009"));
    keys.Add(kFullGameKey, L"C:\\Games\\Full");
    EXPECT_EQ(FindGameFolder(SystemGameRegistry()), "C:\\Games\\Full");
}
#endif

}  // namespace
}  // namespace stadivox
