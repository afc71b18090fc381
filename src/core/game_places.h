#pragma once

#include <optional>
#include <vector>

#include "core/file_system.h"
#include "core/game_locations.h"

namespace stadivox {

// The folders of a user's home where Wine prefixes and launchers are kept.
struct HomeFolders {
    fs::path home;
    fs::path configHome;                 // $XDG_CONFIG_HOME, else ~/.config
    fs::path dataHome;                   // $XDG_DATA_HOME, else ~/.local/share
    std::optional<fs::path> winePrefix;  // $WINEPREFIX
};

// From HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and WINEPREFIX. As the XDG rules say, a relative
// XDG folder counts as unset.
HomeFolders HomeFoldersFromEnvironment();

// The games in a home, in this order: $WINEPREFIX and ~/.wine; Steam (~/.steam/steam, the data
// folder's Steam, the Flatpak's): the copies its libraries' manifests name, then every library's
// Proton prefixes; the prefixes that Lutris game files name; Bottles' bottles (and the Flatpak's);
// Heroic's prefixes, those its game settings name first; PlayOnLinux's; CrossOver's bottles. In
// each prefix the game's keys as the program reads them, the demo's first. A place that is missing
// or unreadable is passed over.
std::vector<FoundGame> FindGames(const HomeFolders& home);

// The games one Wine prefix's registry names.
void AddPrefixGames(const fs::path& prefix, GameSource source, FoundGames& games);

}  // namespace stadivox
