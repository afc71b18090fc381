#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/game_locations.h"

namespace stadivox {

// The library folders named in a steamapps/libraryfolders.vdf, in its order: today's layout
// ("0" { "path" "..." }) and the older one ("1" "D:\\SteamLibrary"). Only absolute paths.
std::vector<std::string> LibraryPathsIn(std::string_view libraryFolders);

// Steam's own folder, then every library its libraryfolders.vdf names, each once.
std::vector<fs::path> SteamLibraries(const fs::path& steamFolder);

// What an appmanifest_<appid>.acf says of its app.
struct SteamApp {
    std::string name;
    std::string installDir;
};
std::optional<SteamApp> SteamAppIn(std::string_view manifest);

// Which edition of the game an app is, by its name or its install folder; none for every
// other app.
std::optional<GameEdition> GameEditionOf(const SteamApp& app);

// steamapps/common/<installdir> of a library, when installdir names one folder there (no
// separator, no "." or ".."), so that no manifest leads out of the library.
std::optional<fs::path> SteamAppFolder(const fs::path& library, const SteamApp& app);

// The game's folders that the manifests of one library name.
void AddSteamCopies(const fs::path& library, FoundGames& games);

// Every Proton prefix of one library: steamapps/compatdata/<appid>/pfx, by folder name.
std::vector<fs::path> ProtonPrefixes(const fs::path& library);

}  // namespace stadivox
