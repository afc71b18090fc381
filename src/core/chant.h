#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace stadivox {

enum class ChantKind { Player, Team };

// Everything the game's files and the program's names say of a kind of chant. A new kind is a
// new row here (and its texts in the language files).
struct ChantKindFacts {
    ChantKind kind;
    std::string_view name;        // "player": the command line's and the history's word
    std::string_view shortName;   // "pl": install-many's file names (pl_<ID>.mp3)
    std::string_view listEvent;   // "SOUND_PLAYER_CHANT": the list line's event
    std::string_view soundName;   // "FM_pl_": the list line's sound, before the ID
    std::string_view filePrefix;  // "fm_pl_": the chant file in the sounds folder, before the ID
};

inline constexpr std::array<ChantKindFacts, 2> kChantKinds = {{
    {ChantKind::Player, "player", "pl", "SOUND_PLAYER_CHANT", "FM_pl_", "fm_pl_"},
    {ChantKind::Team, "team", "tm", "SOUND_TEAM_CHANT", "FM_tm_", "fm_tm_"},
}};

// A kind's place among the rows of kChantKinds: the order in which lists show the kinds.
constexpr std::size_t KindOrder(ChantKind kind) {
    for (std::size_t row = 0; row < kChantKinds.size(); ++row) {
        if (kChantKinds[row].kind == kind) {
            return row;
        }
    }
    return kChantKinds.size();
}

constexpr const ChantKindFacts& FactsOf(ChantKind kind) {
    for (const ChantKindFacts& facts : kChantKinds) {
        if (facts.kind == kind) {
            return facts;
        }
    }
    return kChantKinds.front();
}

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
