// What both shells' windows share about loudness, on a real game in a temporary folder: the
// chants measured aside, and a source levelled on its way in.
#include "app/window_levelling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "case_name.h"
#include "game_fixture.h"
#include "tone_wav.h"

namespace stadivox {
namespace {

// Gives 0.0 when the file cannot be read or has no integrated loudness. That is far from the
// levels the callers expect, so such a file fails their comparison instead of passing unseen.
double MeasuredLufs(const std::string& file) {
    const auto sound = audio::ReadPcmSound(file);
    EXPECT_TRUE(sound.has_value()) << file;
    const auto loudness = audio::MeasureLoudness(sound.value_or(audio::PcmSound{}));
    return loudness && loudness->integrated ? *loudness->integrated : 0.0;
}

// Every chant with a file the game plays is measured on the survey's thread, told as it comes;
// the others are never measured, and a silent chant has no loudness.
TEST(LoudnessSurvey, MeasuresEachPlayableChantOnItsThread) {
    test::GameFixture game;
    game.root.Write("game/data/sounds/fm_pl_123.wav", test::ToneWav(1, 0.25));
    game.root.Write("game/data/sounds/fm_pl_9.wav", test::ToneWav(1, 0));
    game.root.Write("game/data/sounds/fm_tm_45.wav", "RIFF, but not a sound");
    const auto catalogue = ReadCatalogue(game.Game());
    ASSERT_TRUE(catalogue.has_value());
    // The survey calls back on its own thread, so the count is atomic, and it is declared outside
    // the block to outlive the survey.
    std::atomic<int> told = 0;
    std::vector<LoudnessSurvey::Measured> measured;
    {
        LoudnessSurvey survey(game.Game(), *catalogue, [&] { ++told; });
        // Waits at most 2000 times 5 ms, so a slow survey has about ten seconds before the test
        // gives up.
        for (int waited = 0; waited < 2000 && !survey.Finished(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(survey.Finished());
        measured = survey.Take();
        EXPECT_TRUE(survey.Take().empty()) << "each measure is taken once";
    }
    EXPECT_EQ(told, 3) << "after each of the two measures, and at the end";
    // The two are the tone of 123 and the silence of 9; the broken file of 45 leaves no entry, not
    // even one that says so.
    ASSERT_EQ(measured.size(), 2u);
    for (const auto& [index, loudness] : measured) {
        // An index points into the catalogue given to the survey, and looking up the id keeps the
        // test free of the order in which measures arrive.
        const CatalogueChant& chant = catalogue->chants[index];
        if (chant.chant.id == "123") {
            EXPECT_EQ(loudness.state, ChantLoudness::State::Measured);
            EXPECT_NEAR(loudness.lufs, MeasuredLufs(Utf8FromPath(game.Sounds() / "fm_pl_123.wav")),
                        0.01);
            // The tone's level of 0.25 is 20 * log10(0.25), about -12 dB, so the bound leaves
            // about one decibel for peaks between samples.
            EXPECT_LT(loudness.truePeak, -11.0);
        } else {
            EXPECT_EQ(chant.chant.id, "9");
            EXPECT_EQ(loudness.state, ChantLoudness::State::Silent);
        }
    }
    // Measured directly, on the test's own thread, since the survey passes this chant over. The
    // call relies on team 45 being the catalogue's last chant.
    EXPECT_EQ(MeasureForTable(game.Game(), catalogue->chants.back()).state,
              ChantLoudness::State::NoSound)
        << "team 45's file is no sound the game plays";
}

// A row has one of three outcomes, and the test asks for them in this order: levelled, asItIs,
// then failure. In rows with either flag set the failure is not read.
struct SourceCase {
    const char* name;
    std::string bytes;
    bool levelled;         // a temporary WAV file at the target
    bool asItIs;           // nothing to level: the source goes in unchanged
    InstallError failure;  // otherwise
};

class LevelledSource : public testing::TestWithParam<SourceCase> {};

TEST_P(LevelledSource, IsLevelledOrSaysWhyNot) {
    const SourceCase& source = GetParam();
    test::GameFixture game;
    const fs::path file = game.root.Write("source.wav", source.bytes);
    // Two layers come back: an error if the source cannot be levelled, otherwise an optional that
    // holds the temporary file or is empty when there is nothing to level.
    const auto made = LevelSource(game.Game(), Utf8FromPath(file), LoudnessTarget{-20.0});
    if (source.levelled) {
        ASSERT_TRUE(made.has_value()) << made.error().detail;
        ASSERT_TRUE(made->has_value());
        // The loud tone has to come down and the quiet one up to the same -20, within half a unit.
        // The result is measured from the file itself rather than taken from LevelSource.
        EXPECT_NEAR(MeasuredLufs((*made)->path()), -20.0, 0.5);
        const std::string temporary = (*made)->path();
        EXPECT_TRUE(fs::exists(PathFromUtf8(temporary)));
    } else if (source.asItIs) {
        ASSERT_TRUE(made.has_value()) << made.error().detail;
        EXPECT_FALSE(made->has_value());
    } else {
        ASSERT_FALSE(made.has_value());
        EXPECT_EQ(made.error().error, source.failure);
    }
}

// Silence and a WAV of no length have no loudness to bring to a target, so both go in as they are.
// Bytes that are no audio are an error instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelledSource,
    testing::Values(
        SourceCase{"LoudTone", test::ToneWav(2, 0.8), true, false, InstallError::DecodingFailed},
        SourceCase{"QuietTone", test::ToneWav(2, 0.02), true, false, InstallError::DecodingFailed},
        SourceCase{"Silence", test::ToneWav(2, 0), false, true, InstallError::DecodingFailed},
        SourceCase{"NoSound", test::ToneWav(0, 0.5), false, true, InstallError::DecodingFailed},
        SourceCase{"NoAudio", "SOUND_PLAYER_CHANT", false, false, InstallError::DecodingFailed}),
    test::CaseName());

// Only an install that would read its source is levelled, and only with the loudness on.
TEST(LevelledSource, OnlyAnInstallThatReadsItsSourceIsLevelled) {
    test::GameFixture game;
    const std::string source = Utf8FromPath(game.root.Write("chant.wav", test::ToneWav(1, 0.5)));
    // The one request that passes; the ones below are copies with a single thing changed, so a
    // refusal has that as its cause.
    const InstallRequest request{source, game.Game(), "7", ChantKind::Player};
    const LoudnessSetting on{LoudnessMode::Game, -16.0};
    EXPECT_TRUE(LevelsOnTheWayIn(request, on));
    EXPECT_FALSE(LevelsOnTheWayIn(request, LoudnessSetting{}));
    InstallRequest noId = request;
    noId.id.clear();
    EXPECT_FALSE(LevelsOnTheWayIn(noId, on));
    InstallRequest upperCase = request;
    upperCase.source = Utf8FromPath(game.root.Write("CHANT.WAV", test::ToneWav(1, 0.5)));
    EXPECT_FALSE(LevelsOnTheWayIn(upperCase, on)) << "the confirm action takes no such name";
    InstallRequest missing = request;
    missing.source = Utf8FromPath(game.root / "missing.wav");
    EXPECT_FALSE(LevelsOnTheWayIn(missing, on));
}

// The report counts what happened: a chant its true peak held below the target is not said to
// have reached it.
struct LevelReportCase {
    const char* name;
    std::vector<bool> heldByPeak;  // one per chant levelled
    std::size_t skipped;
    const char* starts;
    MessageIcon icon;
};

void PrintTo(const LevelReportCase& c, std::ostream* out) {
    *out << c.name;
}

class LevelReport : public testing::TestWithParam<LevelReportCase> {};

TEST_P(LevelReport, CountsWhatReachedTheTarget) {
    const LevelReportCase& c = GetParam();
    LevelOutcome outcome{audio::ResolvedLoudness{-16.0, "-16.0 LUFS"}, {}};
    int id = 1;
    for (const bool held : c.heldByPeak) {
        audio::ShapeReport report;
        report.heldByPeak = held;
        outcome.result.levelled.push_back(
            {ChantRef{ChantKind::Player, std::to_string(id++)}, report});
    }
    for (std::size_t i = 0; i < c.skipped; ++i) {
        outcome.result.skipped.push_back(
            {ChantRef{ChantKind::Team, std::to_string(id++)}, "no WAV file the game plays"});
    }
    const LanguageTexts english =
        LoadLanguageTexts(LanguageFilePath(PathFromUtf8(STADIVOX_LANGUAGE_FOLDER), false));
    const Message message = LevelEndMessage(outcome, english);
    EXPECT_TRUE(message.text.starts_with(c.starts)) << message.text;
    EXPECT_EQ(message.icon, c.icon);
}

// Held chants are taken out of the first count: {false, true, false} has three entries and reads 2
// levelled and 1 held. With none held that clause is left out altogether, and the icon stays
// Information.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelReport,
    testing::Values(
        LevelReportCase{"AllReached",
                        {false, false},
                        0,
                        "2 levelled to -16.0 LUFS, 0 skipped\n",
                        MessageIcon::Information},
        LevelReportCase{"OneHeld",
                        {true},
                        0,
                        "0 levelled to -16.0 LUFS, 1 held below it by their true peak, 0 "
                        "skipped\n",
                        MessageIcon::Warning},
        LevelReportCase{"ReachedHeldAndSkipped",
                        {false, true, false},
                        1,
                        "2 levelled to -16.0 LUFS, 1 held below it by their true peak, 1 "
                        "skipped\n",
                        MessageIcon::Warning}),
    test::CaseName());

// The Russian report starts as a sentence does, and the target's own words in parentheses are
// not wrapped in more of them.
TEST(LevelReport, RussianReadsAsASentence) {
    // The third value, which the rows above leave out, goes with the parentheses about the median
    // in the expected text.
    LevelOutcome outcome{audio::ResolvedLoudness{-16.0, "-16.0 LUFS", 12}, {}};
    // A default report counts as having reached the target, hence 1 levelled and no clause about
    // held chants.
    outcome.result.levelled.push_back({ChantRef{ChantKind::Player, "7"}, audio::ShapeReport{}});
    const LanguageTexts russian =
        LoadLanguageTexts(LanguageFilePath(PathFromUtf8(STADIVOX_LANGUAGE_FOLDER), true));
    const Message message = LevelEndMessage(outcome, russian);
    EXPECT_TRUE(message.text.starts_with(
        "Выровнено до -16.0 LUFS (медиана громкости кричалок игры): 1, пропущено: 0\n"))
        << message.text;
}

}  // namespace
}  // namespace stadivox
