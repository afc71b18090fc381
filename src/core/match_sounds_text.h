#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chant.h"

namespace stadivox {

// How the match-sounds list ends, which decides what goes before a line appended to it.
struct ListEnd {
    bool empty = true;
    bool endsWithLineEnd = false;
    std::string_view lastLine;  // without its line end
};

// What is appended to a list to add `chantLine`: a CR LF first when the list's last line is
// "#" (the game's end marker keeps a blank line after it) or has no line end of its own (the
// chant line must not continue it), then the line and CR LF.
std::string ChantLineAddition(const ListEnd& end, std::string_view chantLine);

// One line of the list as stored: its text and the line end that followed it ("\r\n", "\n",
// or nothing for a last line without one). A lone CR inside a line is part of its text.
struct ListLine {
    std::string_view text;
    std::string_view ending;
};

// The lines of a list; joining every text and ending gives the bytes back exactly.
std::vector<ListLine> SplitListLines(std::string_view list);
// The lines point into the text: a temporary text would leave them dangling.
std::vector<ListLine> SplitListLines(std::string&& list) = delete;

ListEnd EndOf(std::string_view list);
ListEnd EndOf(std::string&& list) = delete;

// Why the list's bytes are not the 8-bit text with CR LF or LF line ends that the game's tools
// write, so that neither reading its lines nor appending one would be right: "is UTF-16 text"
// or "ends lines with a lone CR". Empty for a list that is fine.
std::optional<std::string_view> ListFormatProblem(std::string_view list);

// Appends `chantLine` by the rule of ChantLineAddition.
void AppendChantLine(std::string& list, std::string_view chantLine);

// The chant a list line names: "SOUND_PLAYER_CHANT" or "SOUND_TEAM_CHANT", then the quoted
// sound name "FM_pl_<ID>" or "FM_tm_<ID>" with a numeric ID. Blanks around the fields and the
// letter case of the name's prefix do not matter: the game reads such lines too.
struct ChantRef {
    ChantKind kind = ChantKind::Player;
    std::string id;

    auto operator<=>(const ChantRef&) const = default;
};
std::optional<ChantRef> ParseChantLine(std::string_view line);

// The chant a sounds folder file is named for: fm_pl_<ID>.wav or fm_tm_<ID>.wav in any letter
// case, with a numeric ID.
std::optional<ChantRef> ChantOfFileName(std::string_view name);

// Players first, then teams; IDs by their number, then by their text ("7" before "007").
bool ChantOrderLess(const ChantRef& a, const ChantRef& b);

std::string_view KindName(ChantKind kind);  // "player" or "team"
std::optional<ChantKind> KindFromName(std::string_view name);

}  // namespace stadivox
