#include "app/chants_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace stadivox {
namespace {

CatalogueChant Chant(ChantKind kind, std::string id, std::string state = {}) {
    CatalogueChant chant;
    chant.chant = ChantRef{kind, std::move(id)};
    if (!state.empty()) {
        chant.findings.push_back(Finding::LineWithoutFile);
    }
    return chant;
}

// The IDs of the rows in the order their places in `column` give, ties in the rows' order.
std::vector<std::string> SortedIds(const std::vector<ChantRow>& rows, ChantColumn column) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rows[a].places[column] < rows[b].places[column];
    });
    std::vector<std::string> ids;
    for (const std::size_t i : order) {
        ids.push_back(rows[i].texts[kIdColumn]);
    }
    return ids;
}

TEST(ChantsTable, IdsOfAnyLengthSortByTheirNumberThenTheirText) {
    Catalogue catalogue;
    for (const char* id : {"123456789012345678901234", "9", "0009", "45", "99999999999999999999"}) {
        catalogue.chants.push_back(Chant(ChantKind::Team, id));
    }
    catalogue.chants.push_back(Chant(ChantKind::Player, "100"));
    const auto rows = ChantRows(catalogue, LanguageTexts());
    EXPECT_EQ(SortedIds(rows, kIdColumn),
              (std::vector<std::string>{"9", "0009", "45", "100", "99999999999999999999",
                                        "123456789012345678901234"}));
    EXPECT_EQ(SortedIds(rows, kKindColumn),
              (std::vector<std::string>{"100", "9", "0009", "45", "99999999999999999999",
                                        "123456789012345678901234"}))
        << "by kind: players first, then by ID";
}

TEST(ChantsTable, EqualCellsShareAPlaceAndTextsComeFromTheLanguage) {
    Catalogue catalogue;
    catalogue.chants = {Chant(ChantKind::Player, "2", "missing"), Chant(ChantKind::Player, "1"),
                        Chant(ChantKind::Team, "3", "missing")};
    LanguageTexts texts;
    texts[TextKey::StateOk] = "fine";
    texts[TextKey::StateNoFile] = "gone";
    texts[TextKey::Player] = "P";
    const auto rows = ChantRows(catalogue, texts);
    EXPECT_EQ(rows[0].texts[kStateColumn], "gone");
    EXPECT_EQ(rows[1].texts[kStateColumn], "fine");
    EXPECT_EQ(rows[1].texts[kKindColumn], "P");
    EXPECT_EQ(rows[0].places[kStateColumn], rows[2].places[kStateColumn]);
    EXPECT_LT(rows[1].places[kStateColumn], rows[0].places[kStateColumn]) << "\"fine\" < \"gone\"";
    EXPECT_EQ(rows[0].places[kLengthColumn], rows[1].places[kLengthColumn]) << "no WAV file";
}

// The loudness column says what it waits for, then each chant's measure as it comes, and sorts
// by the number of LUFS with the chants that have none first.
TEST(ChantsTable, LoudnessShowsAsMeasuredAndSortsByItsNumber) {
    Catalogue catalogue;
    for (const char* id : {"1", "2", "3", "4"}) {
        CatalogueChant chant = Chant(ChantKind::Player, id);
        chant.files.push_back(
            ChantFile{std::string("fm_pl_") + id + ".wav", 1000, WavFacts{1, 2, 44100, 16, 900}});
        catalogue.chants.push_back(chant);
    }
    catalogue.chants[3].files.front().wav->bitsPerSample = 24;  // not played by the game
    LanguageTexts texts;
    texts[TextKey::LoudnessMeasuring] = "wait";
    texts[TextKey::LoudnessNoSound] = "none";
    texts[TextKey::LoudnessSilent] = "quiet";
    auto rows = ChantRows(catalogue, texts);
    EXPECT_EQ(rows[0].texts[kLoudnessColumn], "wait");
    EXPECT_EQ(rows[3].texts[kLoudnessColumn], "none");
    EXPECT_TRUE(HasPlayableFile(catalogue.chants[0]));
    EXPECT_FALSE(HasPlayableFile(catalogue.chants[3]));

    ShowLoudness(rows, 0, {ChantLoudness::State::Measured, -9.04, -0.96}, texts);
    ShowLoudness(rows, 1, {ChantLoudness::State::Measured, -23.25, -12.0}, texts);
    ShowLoudness(rows, 2, {ChantLoudness::State::Silent}, texts);
    EXPECT_EQ(rows[0].texts[kLoudnessColumn], "-9.0 LUFS / -1.0 dBTP");
    EXPECT_EQ(rows[1].texts[kLoudnessColumn], "-23.2 LUFS / -12.0 dBTP");
    EXPECT_EQ(rows[2].texts[kLoudnessColumn], "quiet");
    EXPECT_EQ(SortedIds(rows, kLoudnessColumn), (std::vector<std::string>{"3", "4", "2", "1"}))
        << "without a number first, then from the quietest";
    EXPECT_EQ(rows[2].places[kLoudnessColumn], rows[3].places[kLoudnessColumn]);
    EXPECT_EQ(ChantColumnTitles(LanguageTexts())[kLoudnessColumn], "Громкость");
}

}  // namespace
}  // namespace stadivox
