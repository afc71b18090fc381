#include "core/chant.h"

#include <algorithm>

namespace stadivox {
std::string ChantLine(ChantKind kind, std::string_view id) {
    const ChantKindFacts& facts = FactsOf(kind);
    return std::string(facts.listEvent) + ", \"" + std::string(facts.soundName) + std::string(id) +
           "\", 0, 1, 2, 0";
}

bool IsAcceptableIdText(std::string_view text) {
    return text.size() <= kMaxIdLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsIdCharacter(c); });
}

std::string ChantFileName(ChantKind kind, std::string_view id) {
    return std::string(FactsOf(kind).filePrefix) + std::string(id) + ".wav";
}

}  // namespace stadivox
