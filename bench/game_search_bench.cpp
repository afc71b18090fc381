// Finds the game in a home with a Wine prefix of each kind, as the windows' start-up and
// `stadivox-cli games` do:
//   game_search_bench [RUNS]   (default 21)
// Makes the home in a temporary folder: $WINEPREFIX and ~/.wine, Steam with two libraries (a
// copy of its own, Proton prefixes with and without the game), Lutris, Bottles, Heroic,
// PlayOnLinux and CrossOver, and prefixes without the game beside them; every system.reg is as
// large as a fresh Wine prefix's. Prints, as its last line, "found <n> of <m> games in <ms> ms"
// (the median of RUNS searches); the exit status is 1 unless exactly the games made are found.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_places.h"
#include "fake_home.h"

namespace {

using stadivox::GameEdition;
namespace fs = std::filesystem;

// A fresh Wine prefix's registry holds some 8,700 keys in 1.7 MB: the search reads past them all.
void PadRegistry(const fs::path& prefix) {
    std::ofstream out(prefix / "system.reg", std::ios::binary | std::ios::app);
    for (int i = 0; i < 8700; ++i) {
        out << "[Software\\\\Classes\\\\CLSID\\\\{" << 10000000 + i
            << "-0000-0000-C000-000000000046}\\\\InprocServer32] 1797322413\n#time=1d9\n"
               "@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n\"ThreadingModel\"=\"Both\"\n"
               "\"Version\"=\"10.0.19041.1\"\n\n";
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const fs::path root = fs::temp_directory_path() / "stadivox-game-search-bench";
    fs::remove_all(root);
    const stadivox::test::FakeHome home(root);
    const auto full = [](const char* folder) {
        return std::vector<stadivox::test::FakeHome::Key>{{GameEdition::Full, folder}};
    };
    std::vector<fs::path> prefixes = {
        home.Prefix("prefix", {}),
        home.Prefix(".wine", {{GameEdition::Demo, "Games/FM Demo"}, {GameEdition::Full, "FM"}}),
        home.Prefix(".local/share/Steam/steamapps/compatdata/2001/pfx", full("FM")),
        home.Prefix("disk/SteamLibrary/steamapps/compatdata/2002/pfx", full("FM")),
        home.Prefix(".local/share/Steam/steamapps/compatdata/228980/pfx", {}),
        home.Prefix("disk/SteamLibrary/steamapps/compatdata/440/pfx", {}),
        home.Prefix("Games/football-manager-2009", full("FM")),
        home.Prefix(".local/share/bottles/bottles/Games", full("FM")),
        home.Prefix(".local/share/bottles/bottles/Office", {}),
        home.Prefix(".var/app/com.usebottles.bottles/data/bottles/bottles/FM", full("FM")),
        home.Prefix("Games/Heroic/Prefixes/default/FM", full("FM")),
        home.Prefix("Games/Heroic/Prefixes/default/Other", {}),
        home.Prefix(".PlayOnLinux/wineprefix/FM2009", full("FM")),
        home.Prefix(".PlayOnLinux/wineprefix/Office", {}),
        home.Prefix(".cxoffice/FM", full("FM")),
        home.Prefix(".cxoffice/Office", {}),
    };
    for (const fs::path& prefix : prefixes) {
        PadRegistry(prefix);
    }
    home.LibraryFolders(home / ".local/share/Steam",
                        {home / ".local/share/Steam", home / "disk/SteamLibrary"});
    home.SteamApp(home / "disk/SteamLibrary", "10800", "Football Manager 2009",
                  "Football Manager 2009");
    home.SteamApp(home / ".local/share/Steam", "440", "Team Fortress 2", "Team Fortress 2");
    home.Write(".config/lutris/games/football-manager-2009.yml",
               "game:\n  prefix: ~/Games/football-manager-2009\nwine:\n  version: lutris\n");
    home.Write(".config/heroic/GamesConfig/fm.json",
               "{\"fm\": {\"winePrefix\": \"" +
                   (root / "Games/Heroic/Prefixes/default/FM").string() + "\"}}");
    // Every prefix with the game (one holds both editions) and Steam's own copy.
    const std::size_t made = 11;

    const stadivox::HomeFolders folders{root, root / ".config", root / ".local/share",
                                        root / "prefix"};
    std::vector<double> times;
    std::size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        found = stadivox::FindGames(folders).size();
        const std::chrono::duration<double, std::milli> ms =
            std::chrono::steady_clock::now() - start;
        times.push_back(ms.count());
    }
    fs::remove_all(root);
    std::sort(times.begin(), times.end());
    std::printf("found %zu of %zu games in %.1f ms\n", found, made, times[times.size() / 2]);
    return found == made ? 0 : 1;
}
