/*
 * Builds the chant table's rows and works out beforehand where each row stands under each column,
 * so that a window sorts by comparing plain numbers. ChantRows fills the texts and then ranks the
 * rows once per column through Place. As measurements arrive, ShowLoudness changes one row and
 * ranks the loudness column again. The rows themselves are never moved here, because ShowLoudness
 * finds them by index and their `chant` points into the catalogue. RowMatchesFilter searches the
 * same texts that are shown.
 */
#include "app/chants_table.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <numeric>

#include "app/chant_texts.h"
#include "app/text_search.h"

namespace stadivox {
namespace {

// Gives each row its place in the order `less` makes, equal rows the same place.
template <class Less>
void Place(std::vector<ChantRow>& rows, ChantColumn column, Less less) {
    // Indices are sorted instead of rows, which leaves the vector in the catalogue's order.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return less(rows[a], rows[b]); });
    std::size_t place = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // In sorted order, `less` between neighbours is true only where the value changes, so ties
        // keep the earlier place. Lengths 5, 5 and 9 get places 0, 0 and 2: numbers are skipped
        // after a tie, which does no harm as places are only compared.
        if (i > 0 && less(rows[order[i - 1]], rows[order[i]])) {
            place = i;
        }
        rows[order[i]].places[column] = place;
    }
}

// -1 stands for a chant without a readable length and sorts ahead of a real length, even 0.
double Seconds(const CatalogueChant& chant) {
    return chant.files.empty() || !chant.files.front().wav ? -1.0
                                                           : chant.files.front().wav->Seconds();
}

// A number with one decimal; not printf, for the Qt program sets the user's locale, which may
// write "1,5".
std::string OneDecimal(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // The text ends at end.ptr, as to_chars adds no terminating null.
    return std::string(text, end.ptr);
}

void PlaceByLoudness(std::vector<ChantRow>& rows) {
    // Chants without a number of LUFS first, as lengths put chants without a WAV file first.
    Place(rows, kLoudnessColumn, [](const ChantRow& a, const ChantRow& b) {
        // Minus infinity is below every finite loudness and not less than itself, so all chants
        // without a number share the first place.
        return a.lufs.value_or(-std::numeric_limits<double>::infinity()) <
               b.lufs.value_or(-std::numeric_limits<double>::infinity());
    });
}

}  // namespace

bool HasPlayableFile(const CatalogueChant& chant) {
    // `wav` is tested before GameCanPlay is called on it, since a file without a WAV header has
    // none.
    return chant.files.size() == 1 && chant.files.front().wav &&
           chant.files.front().wav->GameCanPlay();
}

std::string LoudnessText(const ChantLoudness& loudness, const LanguageTexts& texts) {
    switch (loudness.state) {
        case ChantLoudness::State::Measuring:
            return texts[TextKey::LoudnessMeasuring];
        case ChantLoudness::State::NoSound:
            return texts[TextKey::LoudnessNoSound];
        case ChantLoudness::State::Silent:
            return texts[TextKey::LoudnessSilent];
        case ChantLoudness::State::Failed:
            return texts[TextKey::LoudnessFailed];
        case ChantLoudness::State::Measured:
            return OneDecimal(loudness.lufs) + " LUFS / " + OneDecimal(loudness.truePeak) + " dBTP";
    }
    return {};
}

void ShowLoudness(std::vector<ChantRow>& rows, std::size_t row, const ChantLoudness& loudness,
                  const LanguageTexts& texts) {
    // An index past the end changes nothing.
    if (row >= rows.size()) {
        return;
    }
    rows[row].texts[kLoudnessColumn] = LoudnessText(loudness, texts);
    // The unrounded number is kept for sorting, so -16.21 and -16.24 both show as -16.2 yet sort
    // apart. Any state but Measured clears an earlier number.
    rows[row].lufs = loudness.state == ChantLoudness::State::Measured ? std::optional(loudness.lufs)
                                                                      : std::nullopt;
    // One new number can shift the places of many other rows, so the whole column is ranked again.
    PlaceByLoudness(rows);
}

std::vector<ChantRow> ChantRows(const Catalogue& catalogue, const LanguageTexts& texts) {
    std::vector<ChantRow> rows;
    rows.reserve(catalogue.chants.size());
    for (std::size_t i = 0; i < catalogue.chants.size(); ++i) {
        const CatalogueChant& chant = catalogue.chants[i];
        // The two numbers stay at 0, which LoudnessText does not read in either of these states.
        const ChantLoudness loudness{HasPlayableFile(chant) ? ChantLoudness::State::Measuring
                                                            : ChantLoudness::State::NoSound};
        // The texts must stand in the order of ChantColumn, whose values index this array and
        // `places`.
        rows.push_back(ChantRow{
            i,
            {KindText(chant.chant.kind, texts), chant.chant.id, FilesText(chant),
             LengthText(chant, texts), StateText(chant, texts), LoudnessText(loudness, texts)},
            {},
            std::nullopt});
    }
    const auto chantOf = [&](const ChantRow& row) -> const CatalogueChant& {
        return catalogue.chants[row.chant];
    };
    Place(rows, kKindColumn, [&](const ChantRow& a, const ChantRow& b) {
        return ChantOrderLess(chantOf(a).chant, chantOf(b).chant);
    });
    // The ID alone, whatever the kind: the same rule as the catalogue's order within a kind.
    Place(rows, kIdColumn, [&](const ChantRow& a, const ChantRow& b) {
        // Giving both sides the same kind leaves the ID alone to decide, so player 7 and team 7
        // share a place.
        return ChantOrderLess(ChantRef{ChantKind::Player, chantOf(a).chant.id},
                              ChantRef{ChantKind::Player, chantOf(b).chant.id});
    });
    Place(rows, kLengthColumn, [&](const ChantRow& a, const ChantRow& b) {
        return Seconds(chantOf(a)) < Seconds(chantOf(b));
    });
    for (const ChantColumn column : {kFileColumn, kStateColumn}) {
        Place(rows, column, [column](const ChantRow& a, const ChantRow& b) {
            // Compares bytes, so capitals come before small letters, and the order of states
            // depends on the language.
            return a.texts[column] < b.texts[column];
        });
    }
    // No row has a number yet, so all of them start at place 0 in this column.
    PlaceByLoudness(rows);
    return rows;
}

std::array<std::string, kChantColumnCount> ChantColumnTitles(const LanguageTexts& texts) {
    // The same order as ChantColumn, so that each title stands over its own texts.
    return {texts[TextKey::ColumnKind],  texts[TextKey::ColumnId],
            texts[TextKey::ColumnFile],  texts[TextKey::ColumnLength],
            texts[TextKey::ColumnState], texts[TextKey::ColumnLoudness]};
}

bool RowMatchesFilter(const ChantRow& row, std::string_view typed) {
    // What was typed is trimmed and folded once, ahead of the search through the texts; white
    // space alone becomes empty and shows every row.
    const std::string wanted = FoldedCase(TrimmedFilter(typed));
    return wanted.empty() || std::any_of(row.texts.begin(), row.texts.end(), [&](const auto& text) {
               return ContainsFolded(text, wanted);
           });
}

}  // namespace stadivox
