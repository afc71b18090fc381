#pragma once

#include <string>
#include <string_view>

namespace stadivox {

enum class ChantKind { Player, Team };

// The line of the game's match-sounds list that names the chant's sound.
std::string ChantLine(ChantKind kind, std::string_view id);

// The name of the installed chant file in the game's sounds folder.
std::string ChantFileName(ChantKind kind, std::string_view id);

}  // namespace stadivox
