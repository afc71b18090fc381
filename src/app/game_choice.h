#pragma once

#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/game_folder_lookup.h"
#include "core/game_locations.h"

namespace stadivox {

// The game folder a program without windows works on when none is named: the saved settings'
// game folder, else the one the game's keys name (as the windows take them), else the one game
// found where players keep it. With no game found at all, or several, nothing is chosen: the
// error holds the games found, for the user to name one.
std::expected<std::string, std::vector<FoundGame>> ChooseGame(
    const fs::path& settingsFolder, const GameRegistry& keys,
    const std::function<std::vector<FoundGame>()>& findGames);

}  // namespace stadivox
