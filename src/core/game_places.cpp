#include "core/game_places.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/heroic_config.h"
#include "core/lutris_config.h"
#include "core/steam_library.h"
#include "core/wine_registry.h"

namespace stadivox {
namespace {

// A Wine registry is larger than a launcher's file, but not without bound.
constexpr std::uintmax_t kMaxRegistrySize = 256 * 1024 * 1024;

std::optional<fs::path> EnvironmentFolder(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    fs::path folder = PathFromUtf8(value);
    return folder.is_absolute() ? std::optional(folder) : std::nullopt;
}

// The entries of a folder whose names pass `wanted`, by name.
std::vector<fs::path> EntriesByName(const fs::path& folder,
                                    const std::function<bool(const fs::path&)>& wanted) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (wanted(it->path())) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<fs::path> FilesEndingIn(const fs::path& folder, std::string_view ending) {
    return EntriesByName(folder, [ending](const fs::path& path) {
        return Utf8FromPath(path.filename()).ends_with(ending);
    });
}

std::vector<fs::path> Subfolders(const fs::path& folder) {
    return EntriesByName(folder, [](const fs::path& path) {
        std::error_code error;
        return fs::is_directory(path, error);
    });
}

// A launcher's text for a folder: absolute, or "~/..." under the home; anything else names none.
std::optional<fs::path> FolderOfText(const std::string& text, const fs::path& home) {
    if (text.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    if (text == "~") {
        return home;
    }
    if (text.starts_with("~/")) {
        return home / PathFromUtf8(std::string_view(text).substr(2));
    }
    fs::path folder = PathFromUtf8(text);
    return folder.is_absolute() ? std::optional(folder) : std::nullopt;
}

class Search {
public:
    explicit Search(const HomeFolders& home) : home_(home) {}

    void Steam() {
        const fs::path flatpak = home_.home / ".var/app/com.valvesoftware.Steam";
        std::vector<fs::path> libraries;
        std::vector<fs::path> seen;
        for (const fs::path& steam :
             {home_.home / ".steam/steam", home_.dataHome / "Steam",
              home_.home / ".local/share/Steam", flatpak / ".local/share/Steam"}) {
            std::error_code error;
            if (!fs::is_directory(steam, error)) {
                continue;
            }
            for (const fs::path& library : SteamLibraries(steam)) {
                const fs::path canonical = fs::weakly_canonical(library, error);
                if (!error && std::find(seen.begin(), seen.end(), canonical) == seen.end()) {
                    seen.push_back(canonical);
                    libraries.push_back(library);
                }
            }
        }
        // Steam's own copies first: a game in a Proton prefix was put there by hand.
        for (const fs::path& library : libraries) {
            AddSteamCopies(library, games_);
        }
        for (const fs::path& library : libraries) {
            for (const fs::path& prefix : ProtonPrefixes(library)) {
                AddPrefixGames(prefix, GameSource::Proton, games_);
            }
        }
    }

    void Lutris() {
        const fs::path flatpak = home_.home / ".var/app/net.lutris.Lutris";
        for (const fs::path& folder :
             {home_.configHome / "lutris/games", home_.dataHome / "lutris/games",
              flatpak / "config/lutris/games", flatpak / "data/lutris/games"}) {
            for (const fs::path& file : FilesEndingIn(folder, ".yml")) {
                const auto text = ReadLauncherFile(file);
                const auto prefix = text ? LutrisPrefixIn(*text) : std::nullopt;
                if (const auto folderNamed =
                        prefix ? FolderOfText(*prefix, home_.home) : std::nullopt) {
                    AddPrefixGames(*folderNamed, GameSource::Lutris, games_);
                }
            }
        }
    }

    void Bottles() {
        for (const fs::path& folder :
             {home_.dataHome / "bottles/bottles",
              home_.home / ".var/app/com.usebottles.bottles/data/bottles/bottles"}) {
            Prefixes(folder, GameSource::Bottles);
        }
    }

    void Heroic() {
        for (const fs::path& folder :
             {home_.configHome / "heroic/GamesConfig",
              home_.home / ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"}) {
            for (const fs::path& file : FilesEndingIn(folder, ".json")) {
                const auto text = ReadLauncherFile(file);
                for (const std::string& prefix :
                     text ? HeroicPrefixesIn(*text) : std::vector<std::string>()) {
                    if (const auto named = FolderOfText(prefix, home_.home)) {
                        AddPrefixGames(*named, GameSource::Heroic, games_);
                    }
                }
            }
        }
        const fs::path prefixes = home_.home / "Games/Heroic/Prefixes";
        Prefixes(prefixes, GameSource::Heroic);
        // Heroic keeps each game's prefix in Prefixes/default since version 2.9.
        Prefixes(prefixes / "default", GameSource::Heroic);
    }

    void Prefixes(const fs::path& folder, GameSource source) {
        for (const fs::path& prefix : Subfolders(folder)) {
            AddPrefixGames(prefix, source, games_);
        }
    }

    void Prefix(const fs::path& prefix, GameSource source) {
        AddPrefixGames(prefix, source, games_);
    }

    std::vector<FoundGame> Take() { return games_.Take(); }

private:
    const HomeFolders& home_;
    FoundGames games_;
};

}  // namespace

HomeFolders HomeFoldersFromEnvironment() {
    HomeFolders home;
    home.home = EnvironmentFolder("HOME").value_or(fs::path("/"));
    home.configHome = EnvironmentFolder("XDG_CONFIG_HOME").value_or(home.home / ".config");
    home.dataHome = EnvironmentFolder("XDG_DATA_HOME").value_or(home.home / ".local/share");
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        home.winePrefix = PathFromUtf8(prefix);
    }
    return home;
}

void AddPrefixGames(const fs::path& prefix, GameSource source, FoundGames& games) {
    const auto text = ReadLauncherFile(prefix / "system.reg", kMaxRegistrySize);
    if (!text) {
        return;
    }
    const WinePrefixRegistry registry(prefix, *text);
    for (const GameKey& key : kGameKeys) {
        const auto opened = registry.Open(key.key);
        if (opened && opened->path && !opened->path->empty()) {
            games.Add(PathFromUtf8(*opened->path), source, key.edition);
        }
    }
}

std::vector<FoundGame> FindGames(const HomeFolders& home) {
    Search search(home);
    if (home.winePrefix) {
        search.Prefix(*home.winePrefix, GameSource::Wine);
    }
    search.Prefix(home.home / ".wine", GameSource::Wine);
    search.Steam();
    search.Lutris();
    search.Bottles();
    search.Heroic();
    search.Prefixes(home.home / ".PlayOnLinux/wineprefix", GameSource::PlayOnLinux);
    search.Prefixes(home.home / ".cxoffice", GameSource::CrossOver);
    return search.Take();
}

std::vector<FoundGame> FindInstalledGames() {
    return FindGames(HomeFoldersFromEnvironment());
}

}  // namespace stadivox
