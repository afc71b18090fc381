#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stadivox {

enum class ChantKind { Player, Team };

// The game's IDs are numbers of at most ten digits, kept as typed: "007" stays "007".
inline constexpr std::size_t kMaxIdLength = 10;

constexpr bool IsIdCharacter(char c) {
    return c >= '0' && c <= '9';
}

// Whether an ID edit may hold `text`: digits only, at most ten. An edit refuses a typed
// character or a paste that would leave anything else.
bool IsAcceptableIdText(std::string_view text);

// The line of the game's match-sounds list that names the chant's sound.
std::string ChantLine(ChantKind kind, std::string_view id);

// The name of the installed chant file in the game's sounds folder.
std::string ChantFileName(ChantKind kind, std::string_view id);

}  // namespace stadivox
