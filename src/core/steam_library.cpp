#include "core/steam_library.h"

#include <algorithm>
#include <system_error>

#include "core/text_encoding.h"
#include "core/vdf_reader.h"

namespace stadivox {
namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The folders in a folder, by name, so that the order found does not depend on the disk.
std::vector<fs::path> SubfoldersByName(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored)) {
            found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The folder a launcher's file names; none where the system keeps names as text (Windows) and
// the file's bytes are no UTF-8, so that a damaged file names no folder instead of throwing.
std::optional<fs::path> FolderNamed(std::string_view utf8) {
    try {
        return PathFromUtf8(utf8);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::vector<std::string> LibraryPathsIn(std::string_view libraryFolders) {
    std::vector<std::string> paths;
    const auto entries = ReadVdf(libraryFolders);
    if (!entries) {
        return paths;
    }
    for (const VdfEntry& top : *entries) {
        if (!top.block) {
            continue;
        }
        for (const VdfEntry& library : top.entries) {
            if (!AllDigits(library.key)) {
                continue;
            }
            std::string path = library.block ? library.TextOf("path") : library.text;
            if (path.empty() || path.find('\0') != std::string::npos) {
                continue;
            }
            if (const auto folder = FolderNamed(path); folder && folder->is_absolute()) {
                paths.push_back(std::move(path));
            }
        }
        break;
    }
    return paths;
}

std::vector<fs::path> SteamLibraries(const fs::path& steamFolder) {
    std::vector<fs::path> libraries{steamFolder};
    std::vector<fs::path> seen;
    std::error_code error;
    seen.push_back(fs::weakly_canonical(steamFolder, error));
    if (const auto text = ReadLauncherFile(steamFolder / "steamapps" / "libraryfolders.vdf")) {
        for (const std::string& path : LibraryPathsIn(*text)) {
            const fs::path library = PathFromUtf8(path);
            const fs::path canonical = fs::weakly_canonical(library, error);
            if (error || std::find(seen.begin(), seen.end(), canonical) != seen.end()) {
                continue;
            }
            seen.push_back(canonical);
            libraries.push_back(library);
        }
    }
    return libraries;
}

std::optional<SteamApp> SteamAppIn(std::string_view manifest) {
    const auto entries = ReadVdf(manifest);
    if (!entries) {
        return std::nullopt;
    }
    for (const VdfEntry& top : *entries) {
        if (top.block && EqualsIgnoringAsciiCase(top.key, "AppState")) {
            return SteamApp{top.TextOf("name"), top.TextOf("installdir")};
        }
    }
    return std::nullopt;
}

std::optional<GameEdition> GameEditionOf(const SteamApp& app) {
    for (const std::string_view name : {app.name, app.installDir}) {
        const std::string_view trimmed = Trimmed(name);
        if (EqualsIgnoringAsciiCase(trimmed, "Football Manager 2009")) {
            return GameEdition::Full;
        }
        if (EqualsIgnoringAsciiCase(trimmed, "Football Manager 2009 Demo") ||
            EqualsIgnoringAsciiCase(trimmed, "FM2009 Demo")) {
            return GameEdition::Demo;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> SteamAppFolder(const fs::path& library, const SteamApp& app) {
    const std::string_view name = app.installDir;
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
        return std::nullopt;
    }
    const auto folder = FolderNamed(name);
    if (!folder) {
        return std::nullopt;
    }
    return library / "steamapps" / "common" / *folder;
}

void AddSteamCopies(const fs::path& library, FoundGames& games) {
    std::vector<fs::path> manifests;
    std::error_code error;
    for (fs::directory_iterator it(library / "steamapps", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (name.starts_with("appmanifest_") && name.ends_with(".acf")) {
            manifests.push_back(it->path());
        }
    }
    std::sort(manifests.begin(), manifests.end());
    for (const fs::path& manifest : manifests) {
        const auto text = ReadLauncherFile(manifest);
        const auto app = text ? SteamAppIn(*text) : std::nullopt;
        const auto edition = app ? GameEditionOf(*app) : std::nullopt;
        if (const auto folder = edition ? SteamAppFolder(library, *app) : std::nullopt) {
            games.Add(*folder, GameSource::Steam, *edition);
        }
    }
}

std::vector<fs::path> ProtonPrefixes(const fs::path& library) {
    std::vector<fs::path> prefixes;
    for (const fs::path& app : SubfoldersByName(library / "steamapps" / "compatdata")) {
        prefixes.push_back(app / "pfx");
    }
    return prefixes;
}

}  // namespace stadivox
