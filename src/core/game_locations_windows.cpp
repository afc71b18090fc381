// On Windows the game's own keys name its folder; a copy bought on Steam is found through
// Steam's folder (which its own keys name), its libraries and their manifests.
#include <windows.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "core/game_locations.h"
#include "core/steam_library.h"

namespace stadivox {
namespace {

std::optional<std::wstring> RegistryText(HKEY root, const wchar_t* key, const wchar_t* value,
                                         REGSAM view) {
    HKEY handle = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ | view, &handle) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::optional<std::wstring> text;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(handle, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (::RegQueryValueExW(handle, value, nullptr, &type,
                               reinterpret_cast<BYTE*>(buffer.data()), &bytes) == ERROR_SUCCESS) {
            text = std::wstring(buffer.data());
        }
    }
    ::RegCloseKey(handle);
    return text;
}

// Steam keeps its folder for the user (SteamPath, with "/" separators) and for the machine
// (InstallPath, written by its 32-bit installer).
std::vector<fs::path> SteamFolders() {
    std::vector<fs::path> folders;
    for (const auto& [root, value, view] :
         {std::tuple{HKEY_CURRENT_USER, L"SteamPath", REGSAM{0}},
          std::tuple{HKEY_LOCAL_MACHINE, L"InstallPath", REGSAM{KEY_WOW64_32KEY}}}) {
        const auto text = RegistryText(root, L"Software\\Valve\\Steam", value, view);
        if (text && !text->empty()) {
            folders.push_back(fs::path(*text));
        }
    }
    return folders;
}

}  // namespace

std::vector<FoundGame> FindInstalledGames() {
    FoundGames games;
    for (const GameKey& key : kGameKeys) {
        const auto opened = MachineGameRegistry().Open(key.key);
        if (opened && opened->path && !opened->path->empty()) {
            games.Add(PathFromUtf8(*opened->path), GameSource::Registry, key.edition);
        }
    }
    std::vector<fs::path> seen;
    for (const fs::path& steam : SteamFolders()) {
        for (const fs::path& library : SteamLibraries(steam)) {
            std::error_code error;
            const fs::path canonical = fs::weakly_canonical(library, error);
            if (error || std::find(seen.begin(), seen.end(), canonical) != seen.end()) {
                continue;
            }
            seen.push_back(canonical);
            AddSteamCopies(library, games);
        }
    }
    return games.Take();
}

}  // namespace stadivox
