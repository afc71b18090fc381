#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stadivox {

// The Wine prefixes a Heroic game settings file (GamesConfig/<app>.json) names: the
// "winePrefix" text of each game's object, in the file's order, as written. Nothing for a file
// that is no JSON.
std::vector<std::string> HeroicPrefixesIn(std::string_view json);

}  // namespace stadivox
