// The properties of the files that tell where the game is: Valve's text files (libraryfolders.vdf,
// appmanifest_*.acf), Lutris' game files and Heroic's game settings. Whatever such a file holds,
// the search goes on past it, and it adds a game only where its own reading says one is.
#include "game_finding_properties.h"

#include <algorithm>

#include "core/file_system.h"
#include "core/steam_library.h"
#include "core/vdf_reader.h"
#include "fake_home.h"

#ifndef _WIN32
#include "core/game_places.h"
#include "core/heroic_config.h"
#include "core/lutris_config.h"
#endif

namespace stadivox::fuzz {
namespace {

std::string Quoted(std::string_view text) {
    return "\"" + test::VdfQuoted(text) + "\"";
}

// Every entry quoted and escaped: the plainest form of a tree.
std::string WrittenVdf(const std::vector<VdfEntry>& entries) {
    std::string out;
    for (const VdfEntry& entry : entries) {
        out += Quoted(entry.key);
        out += entry.block ? " {\n" + WrittenVdf(entry.entries) + "}\n"
                           : " " + Quoted(entry.text) + "\n";
    }
    return out;
}

#ifndef _WIN32
bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

std::string Replaced(std::string_view input, std::string_view placeholder, const std::string& by) {
    std::string out;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t found = input.find(placeholder, at);
        if (found == std::string_view::npos) {
            out += input.substr(at);
            break;
        }
        out += input.substr(at, found - at);
        out += by;
        at = found + placeholder.size();
    }
    return out;
}

// A home with one game that no launcher file is needed for (a CrossOver bottle) and one prefix
// holding the game that only a launcher file can name: <home>/Games/fm. Inputs name the home as
// @HOME@. A fuzzer's scratch folder is the same for every input: the home is built once (`fresh`
// then) and each input only writes its own files; the search changes nothing in it.
struct PropertyHome {
    PropertyHome(const fs::path& scratch, std::string_view target)
        : home(scratch / ("home-" + std::string(target))) {
        hidden = home / "Games/fm/drive_c/FM";
        std::error_code error;
        if (fs::exists(home / ".built", error)) {
            return;
        }
        fs::remove_all(home.root(), error);
        home.Prefix(".cxoffice/FM", {{GameEdition::Full, "FM"}});
        home.Prefix("Games/fm", {{GameEdition::Demo, "FM"}});
        fresh = true;
    }

    // Once the target has added what its home holds besides.
    void Built() const {
        if (fresh) {
            home.Write(".built", "");
        }
    }

    std::string Named(std::string_view input) const {
        return Replaced(input, "@HOME@", Utf8FromPath(home.root()));
    }

    // The games found, with the control always among them and every other one of `allowed`;
    // `expected` says which of `allowed` must be found.
    std::string Check(const std::vector<std::pair<fs::path, bool>>& allowed) const {
        const std::vector<FoundGame> found =
            FindGames(HomeFolders{home.root(), home / ".config", home / ".local/share", {}});
        const fs::path control = home / ".cxoffice/FM/drive_c/FM";
        bool controlFound = false;
        std::vector<bool> seen(allowed.size(), false);
        for (const FoundGame& game : found) {
            const fs::path folder = PathFromUtf8(game.folder);
            if (SameFolder(folder, control)) {
                controlFound = true;
                continue;
            }
            const auto match = std::find_if(allowed.begin(), allowed.end(), [&](const auto& a) {
                return SameFolder(folder, a.first);
            });
            if (match == allowed.end()) {
                return "a game found where none is: " + game.folder;
            }
            seen[static_cast<std::size_t>(match - allowed.begin())] = true;
        }
        if (!controlFound) {
            return "the game in another place was not found any more";
        }
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            if (seen[i] != allowed[i].second) {
                return (seen[i] ? "found a game the file does not name: "
                                : "not found the game the file names: ") +
                       Utf8FromPath(allowed[i].first);
            }
        }
        return {};
    }

    // A launcher's folder text as a folder: "~/" under the home, else absolute.
    std::optional<fs::path> Folder(const std::string& text) const {
        if (text == "~") {
            return home.root();
        }
        if (text.starts_with("~/")) {
            return home.root() / PathFromUtf8(std::string_view(text).substr(2));
        }
        const fs::path path = PathFromUtf8(text);
        return path.is_absolute() ? std::optional(path) : std::nullopt;
    }

    bool NamesHidden(const std::string& prefixText) const {
        const auto folder = Folder(prefixText);
        return folder && prefixText.find('\0') == std::string::npos &&
               SameFolder(*folder / "drive_c/FM", hidden);
    }

    test::FakeHome home;
    fs::path hidden;
    bool fresh = false;
};
#endif

}  // namespace

std::string VdfProperty(const fs::path& scratch, std::string_view input) {
    const auto entries = ReadVdf(input);
    if (entries) {
        const std::string written = WrittenVdf(*entries);
        const auto again = ReadVdf(written);
        if (!again || WrittenVdf(*again) != written) {
            return "the tree read, written plainly, does not read back the same";
        }
    }
    const fs::path library = PathFromUtf8("/library");
    for (const std::string& path : LibraryPathsIn(input)) {
        if (!PathFromUtf8(path).is_absolute()) {
            return "a library that is no absolute folder: " + path;
        }
    }
    if (const auto app = SteamAppIn(input)) {
        const auto folder = SteamAppFolder(library, *app);
        if (folder && folder->parent_path() != library / "steamapps" / "common") {
            return "a manifest leads out of its library: " + Utf8FromPath(*folder);
        }
    }
#ifndef _WIN32
    // The file as Steam's library list and as a manifest of Steam's own library, which holds the
    // game's folder; another library, named only by the list, holds it too.
    const PropertyHome home(scratch, "vdf");
    const std::string named = home.Named(input);
    const fs::path steam = home.home / ".local/share/Steam";
    const fs::path own = steam / "steamapps/common/Football Manager 2009";
    const fs::path other = home.home / "library/steamapps/common/FM";
    if (home.fresh) {
        home.home.SteamApp(steam, "2", "x", "Football Manager 2009");
        fs::remove(steam / "steamapps/appmanifest_2.acf");
        home.home.SteamApp(home.home / "library", "3", "Football Manager 2009", "FM");
        home.Built();
    }
    home.home.Write(".local/share/Steam/steamapps/appmanifest_1.acf", named);
    home.home.Write(".local/share/Steam/steamapps/libraryfolders.vdf", named);
    const auto paths = LibraryPathsIn(named);
    const bool otherNamed = std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
        return SameFolder(PathFromUtf8(path), home.home / "library");
    });
    const auto app = SteamAppIn(named);
    const auto ownFolder = app && GameEditionOf(*app) ? SteamAppFolder(steam, *app) : std::nullopt;
    return home.Check({{other, otherNamed}, {own, ownFolder && SameFolder(*ownFolder, own)}});
#else
    (void)scratch;
    return {};
#endif
}

#ifndef _WIN32
std::string LutrisProperty(const fs::path& scratch, std::string_view input) {
    const PropertyHome home(scratch, "lutris");
    home.Built();
    const std::string named = home.Named(input);
    home.home.Write(".config/lutris/games/fm.yml", named);
    const auto prefix = LutrisPrefixIn(named);
    return home.Check({{home.hidden, prefix && home.NamesHidden(*prefix)}});
}

std::string HeroicProperty(const fs::path& scratch, std::string_view input) {
    const PropertyHome home(scratch, "heroic");
    home.Built();
    const std::string named = home.Named(input);
    home.home.Write(".config/heroic/GamesConfig/fm.json", named);
    const auto prefixes = HeroicPrefixesIn(named);
    return home.Check({{home.hidden, std::any_of(prefixes.begin(), prefixes.end(),
                                                 [&](const std::string& prefix) {
                                                     return home.NamesHidden(prefix);
                                                 })}});
}
#endif

}  // namespace stadivox::fuzz
