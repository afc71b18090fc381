#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/game_folder_lookup.h"

namespace stadivox {

// Where a copy of the game was found: a Wine prefix of its own ($WINEPREFIX, ~/.wine), one kept
// by a launcher, Steam's own folder for the game, or the Windows registry.
enum class GameSource {
    Wine,
    Proton,
    Steam,
    Lutris,
    Bottles,
    Heroic,
    PlayOnLinux,
    CrossOver,
    Registry
};
enum class GameEdition { Full, Demo };

struct FoundGame {
    std::string folder;  // UTF-8, without a trailing separator
    GameSource source;
    GameEdition edition;

    bool operator==(const FoundGame&) const = default;
};

// The names the command line shows: "wine", "proton", "steam", ...; "full", "demo".
std::string_view SourceName(GameSource source);
std::string_view EditionName(GameEdition edition);

// A game folder is reported only when it is a folder holding the game's "data" folder.
bool HoldsGame(const fs::path& folder);

// The games found in the places a player keeps them, in the order they were looked at, each
// folder once: on Linux the Wine prefixes and launchers of the user's home (game_places.h), on
// Windows the game's registry keys, then Steam's copy.
std::vector<FoundGame> FindInstalledGames();

// Launcher files are small; one that is larger, not a regular file (a FIFO would never end) or
// unreadable is skipped, and the search goes on.
inline constexpr std::uintmax_t kMaxLauncherFileSize = 4 * 1024 * 1024;
std::optional<std::string> ReadLauncherFile(const fs::path& file,
                                            std::uintmax_t maxSize = kMaxLauncherFileSize);

// The games found so far, each folder once (a folder reached through a link, or listed by two
// launchers, counts once: the first place that found it names it).
class FoundGames {
public:
    // Adds the folder when it holds the game and is not there yet.
    void Add(const fs::path& folder, GameSource source, GameEdition edition);
    std::vector<FoundGame> Take() { return std::move(games_); }

private:
    std::vector<FoundGame> games_;
    std::vector<fs::path> seen_;
};

// The game's keys: the demo's, then the full game's, with the edition each stands for.
struct GameKey {
    std::string_view key;
    GameEdition edition;
};
inline constexpr GameKey kGameKeys[] = {{kDemoKey, GameEdition::Demo},
                                        {kFullGameKey, GameEdition::Full}};

// The platform's registry alone (no search beyond it), which SystemGameRegistry() falls back
// from: on Windows HKEY_LOCAL_MACHINE, elsewhere the default Wine prefix's system.reg.
const GameRegistry& MachineGameRegistry();

}  // namespace stadivox
