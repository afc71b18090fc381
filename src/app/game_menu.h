#pragma once

#include <string>

#include "core/game_locations.h"

namespace stadivox {

// What the windows' list of the games found shows for one: its folder, then where it was found
// and its edition, as the command line names them.
inline std::string GameMenuText(const FoundGame& game) {
    return game.folder + "  (" + std::string(SourceName(game.source)) + ", " +
           std::string(EditionName(game.edition)) + ")";
}

}  // namespace stadivox
