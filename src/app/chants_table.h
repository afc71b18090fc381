#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_texts.h"
#include "core/chant_catalogue.h"

namespace stadivox {

// The table of a game's chants that every shell shows: one row per chant, its texts in the
// language of the shell, and one order per column, decided here so that the shells agree.
enum ChantColumn : std::size_t {
    kKindColumn,
    kIdColumn,
    kFileColumn,
    kLengthColumn,
    kStateColumn,
    kLoudnessColumn,
};
inline constexpr std::size_t kChantColumnCount = 6;

// A chant's loudness as the loudness column shows it: its EBU R128 integrated loudness and true
// peak once measured, or why it has none. Measuring reads the whole sound, so the windows
// measure aside and show each chant's as it comes.
struct ChantLoudness {
    enum class State { Measuring, NoSound, Silent, Failed, Measured };
    State state = State::Measuring;
    double lufs = 0;
    double truePeak = 0;  // dBTP
};

// Whether the chant is one file that the game plays: only such a chant has a loudness to
// measure and can be levelled.
bool HasPlayableFile(const CatalogueChant& chant);

// "-16.2 LUFS / -1.3 dBTP", or the words for why there is no loudness.
std::string LoudnessText(const ChantLoudness& loudness, const LanguageTexts& texts);

struct ChantRow {
    std::size_t chant = 0;  // its index in the catalogue
    std::array<std::string, kChantColumnCount> texts;
    // The row's place when the table is sorted by each column: rows sort by comparing these,
    // and rows of equal place keep their order. By kind the catalogue's order (players, then
    // teams, by ID); by ID the ID's number, then its text ("7" before "007"), however long;
    // lengths as numbers, chants without a WAV file first; files and states as text; loudness
    // by its number of LUFS, chants without one first.
    std::array<std::size_t, kChantColumnCount> places{};
    // The loudness shown, by which the loudness column sorts.
    std::optional<double> lufs{};
};

// The rows of the catalogue's chants, in the catalogue's order; the loudness of a chant with a
// file the game plays is still being measured.
std::vector<ChantRow> ChantRows(const Catalogue& catalogue, const LanguageTexts& texts);

// Shows a chant's measured loudness in its row (`row` indexes `rows`, which are in the
// catalogue's order) and places every row again in the loudness column's order.
void ShowLoudness(std::vector<ChantRow>& rows, std::size_t row, const ChantLoudness& loudness,
                  const LanguageTexts& texts);

// Whether the row is shown while the filter reads `typed`: any of its texts holds what was typed
// (the white space around it aside), case aside; every row while nothing is typed.
bool RowMatchesFilter(const ChantRow& row, std::string_view typed);

// The column titles in the language of `texts`.
std::array<std::string, kChantColumnCount> ChantColumnTitles(const LanguageTexts& texts);

}  // namespace stadivox
