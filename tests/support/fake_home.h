#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/game_locations.h"

namespace stadivox::test {

// A player's home as Wine, Steam and the launchers leave it, built in a folder of the caller's:
// Wine prefixes with the game's keys in their system.reg, Steam libraries with their manifests,
// launcher files. No test framework: the fuzz targets and the bench build homes too.
class FakeHome {
public:
    explicit FakeHome(fs::path root) : root_(std::move(root)) {}

    const fs::path& root() const { return root_; }
    fs::path operator/(std::string_view relative) const { return root_ / PathFromUtf8(relative); }
    // Writes a file, making the folders above it.
    fs::path Write(std::string_view relative, std::string_view bytes) const;

    // One of the game's keys in a prefix: its "Path" value is `folder` on drive C, under
    // Software\Wow6432Node (a 64-bit prefix) or Software. With `data` the folder holds the game.
    struct Key {
        GameEdition edition;
        std::string folder;  // below drive_c, "/" separated: "Games/FM 2009"
        bool data = true;
        bool wow64 = true;
    };
#ifndef _WIN32
    // A Wine prefix (relative to the home, or absolute): drive_c, dosdevices/c: and system.reg.
    fs::path Prefix(std::string_view relative, const std::vector<Key>& keys) const;
#endif

    // A game folder of Steam's: steamapps/appmanifest_<id>.acf naming it in `library`, and
    // steamapps/common/<installDir> with the game's data folder when `data`.
    fs::path SteamApp(const fs::path& library, std::string_view id, std::string_view name,
                      std::string_view installDir, bool data = true) const;
    // steamapps/libraryfolders.vdf of a Steam folder, naming the libraries in today's layout.
    void LibraryFolders(const fs::path& steam, const std::vector<fs::path>& libraries) const;

private:
    fs::path root_;
};

// A text for a VDF file: backslashes and quotes escaped.
std::string VdfQuoted(std::string_view text);

}  // namespace stadivox::test
