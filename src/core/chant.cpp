#include "core/chant.h"

#include <algorithm>

namespace stadivox {
namespace {

constexpr std::string_view kPlayerTemplate = R"(SOUND_PLAYER_CHANT, "FM_pl_ID", 0, 1, 2, 0)";
constexpr std::string_view kTeamTemplate = R"(SOUND_TEAM_CHANT, "FM_tm_ID", 0, 1, 2, 0)";
constexpr std::string_view kIdPlaceholder = "ID";

}  // namespace

std::string ChantLine(ChantKind kind, std::string_view id) {
    std::string line(kind == ChantKind::Player ? kPlayerTemplate : kTeamTemplate);
    line.replace(line.find(kIdPlaceholder), kIdPlaceholder.size(), id);
    return line;
}

bool IsAcceptableIdText(std::string_view text) {
    return text.size() <= kMaxIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsIdCharacter(c); });
}

std::string ChantFileName(ChantKind kind, std::string_view id) {
    return std::string(kind == ChantKind::Player ? "fm_pl_" : "fm_tm_") + std::string(id) + ".wav";
}

}  // namespace stadivox
