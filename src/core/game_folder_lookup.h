#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stadivox {

// The game's install keys under HKEY_LOCAL_MACHINE, the demo's first.
inline constexpr std::string_view kDemoKey =
    "SOFTWARE\\Sports Interactive Ltd\\Installs\\FM2009 Demo";
inline constexpr std::string_view kFullGameKey =
    "SOFTWARE\\Sports Interactive Ltd\\Installs\\Football Manager 2009";
inline constexpr std::string_view kPathValue = "Path";

// Read-only access to the machine's registry as the 32-bit game sees it.
class GameRegistry {
public:
    struct Key {
        std::optional<std::string> path;  // the key's "Path" value, UTF-8, if it has one
    };
    virtual ~GameRegistry() = default;
    // Empty when the key does not open.
    virtual std::optional<Key> Open(std::string_view key) const = 0;
    // The folder taken when neither key opens.
    virtual std::string Fallback() const = 0;
    // The folder taken when neither key opens and no game was found anywhere: no game, only a
    // place for the user to start from. The same as Fallback() where nothing is searched.
    virtual std::string LastResort() const { return Fallback(); }
};

// The first key that opens decides: its "Path", or an empty text when it has none; none when
// neither key opens.
std::optional<std::string> FolderOfGameKeys(const GameRegistry& registry);

// The folder of the game's keys, else the registry's fallback.
std::string FindGameFolder(const GameRegistry& registry);

// The platform's registry: HKEY_LOCAL_MACHINE on Windows, the Wine prefix's system.reg elsewhere.
// Where neither key opens, its fallback is the first game found where players keep it
// (FindInstalledGames in game_locations.h), and only without one the platform's own fallback.
const GameRegistry& SystemGameRegistry();

}  // namespace stadivox
