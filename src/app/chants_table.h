#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "core/chant_catalogue.h"

namespace stadivox {

// The table of a game's chants that every shell shows: one row per chant, its texts in the
// language of the shell, and one order per column, decided here so that the shells agree.
enum ChantColumn : std::size_t { kKindColumn, kIdColumn, kFileColumn, kLengthColumn, kStateColumn };
inline constexpr std::size_t kChantColumnCount = 5;

struct ChantRow {
    std::size_t chant = 0;  // its index in the catalogue
    std::array<std::string, kChantColumnCount> texts;
    // The row's place when the table is sorted by each column: rows sort by comparing these,
    // and rows of equal place keep their order. By kind the catalogue's order (players, then
    // teams, by ID); by ID the ID's number, then its text ("7" before "007"), however long;
    // lengths as numbers, chants without a WAV file first; files and states as text.
    std::array<std::size_t, kChantColumnCount> places{};
};

// The rows of the catalogue's chants, in the catalogue's order.
std::vector<ChantRow> ChantRows(const Catalogue& catalogue, const LanguageTexts& texts);

// The column titles in the language of `texts`.
std::array<std::string, kChantColumnCount> ChantColumnTitles(const LanguageTexts& texts);

}  // namespace stadivox
