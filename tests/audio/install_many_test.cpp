// Installing many chants at once, with the real decoders on several threads.
#include "core/install_many.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "audio/decode_to_wav.h"
#include "audio/install_batch.h"
#include "audio/loudness.h"
#include "audio_corpus.h"
#include "game_fixture.h"
#include "playable_wav.h"
#include "wav_file.h"

namespace stadivox {
namespace {

ChantDecoder RealDecoder() {
    return [](const std::string& source, const std::string& target) {
        return audio::DecodeToWav(source, target, [](int) {});
    };
}

std::string Corpus(const char* name) {
    return test::ReadBytes(PathFromUtf8(test::CorpusFile(name)));
}

std::vector<std::string> Chants(const std::vector<BatchItem>& items) {
    std::vector<std::string> names;
    for (const BatchItem& item : items) {
        names.push_back(ChantFileName(item.chant.kind, item.chant.id));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class InstallManyTest : public testing::Test {
protected:
    test::GameFixture game;
    test::TempFolder squad;
};

TEST_F(InstallManyTest, FolderOfChantsInstallsInParallelAndRegistersInOneWrite) {
    squad.Write("pl_1.mp3", Corpus("stereo-44k-cbr.mp3"));
    squad.Write("PL_2.MP3", Corpus("mono-22k-mpeg2.mp3"));
    squad.Write("tm_3.wav", test::PlayableWav("a team chant"));
    squad.Write("45.mp3", Corpus("mono-8k-mpeg25.mp3"));  // a bare ID: the chosen kind
    squad.Write("pl_12345678901.mp3", "eleven digits");
    squad.Write("pl_x.mp3", "letters");
    squad.Write("pl_4.mp3", "SOUND_PLAYER_CHANT is no sound");
    squad.Write("notes.txt", "not audio, left alone");
    game.root.Write("game/data/sounds/fm_pl_1.wav", "an older chant");

    const auto plan = PlanFromFolder(squad.path(), ChantKind::Team);
    ASSERT_TRUE(plan.has_value()) << plan.error();
    EXPECT_EQ(plan->items.size(), 5u);
    EXPECT_EQ(plan->skipped.size(), 2u);
    const auto result = InstallMany(game.Game(), *plan, RealDecoder(), 2, {});
    ASSERT_TRUE(result.has_value()) << result.error();

    EXPECT_EQ(Chants(result->installed),
              (std::vector<std::string>{"fm_pl_2.wav", "fm_tm_3.wav", "fm_tm_45.wav"}));
    EXPECT_EQ(Chants(result->replaced), std::vector<std::string>{"fm_pl_1.wav"});
    ASSERT_EQ(result->skipped.size(), 3u);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_1.wav fm_pl_2.wav fm_tm_3.wav fm_tm_45.wav");
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_tm_3.wav"), test::PlayableWav("a team chant"));

    // Each file is what a single install writes.
    test::TempFolder alone;
    ASSERT_TRUE(audio::DecodeToWav(test::CorpusFile("stereo-44k-cbr.mp3"),
                                   Utf8FromPath(alone / "one.wav"), [](int) {}));
    EXPECT_TRUE(test::ReadBytes(game.Sounds() / "fm_pl_1.wav") ==
                test::ReadBytes(alone / "one.wav"));

    // FM_pl_123 and FM_tm_45 were listed already; the new lines come after the marker.
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_1\", 0, 1, 2, 0\r\n"
                                    "SOUND_PLAYER_CHANT, \"FM_pl_2\", 0, 1, 2, 0\r\n"
                                    "SOUND_TEAM_CHANT, \"FM_tm_3\", 0, 1, 2, 0\r\n");
    EXPECT_EQ(test::ReadBytes(game.root / "game/data/match events/match_sounds.cfg.bak"),
              test::kRealisticList);
}

TEST_F(InstallManyTest, BareIdsNeedAKind) {
    squad.Write("45.mp3", "x");
    const auto plan = PlanFromFolder(squad.path(), std::nullopt);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->items.empty());
    ASSERT_EQ(plan->skipped.size(), 1u);
    EXPECT_NE(plan->skipped[0].reason.find("kind"), std::string::npos);
}

TEST_F(InstallManyTest, ListFileNamesKindIdAndPath) {
    squad.Write("music/a.wav", test::PlayableWav("a chant"));
    squad.Write("b.mp3", Corpus("mono-8k-mpeg25.mp3"));
    const fs::path list =
        squad.Write("squad.txt", "# kind, ID, file\r\nplayer\t7\tmusic/a.wav\r\n\r\nTEAM\t8\t" +
                                     Utf8FromPath(squad / "b.mp3") +
                                     "\nmanager\t9\tb.mp3\nplayer\tx\tb.mp3\n"
                                     "player 10 b.mp3\n");
    const auto plan = PlanFromListFile(list);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->items.size(), 2u);
    EXPECT_EQ(plan->items[0].chant, (ChantRef{ChantKind::Player, "7"}));
    EXPECT_EQ(PathFromUtf8(plan->items[0].source), squad / "music/a.wav");
    EXPECT_EQ(plan->items[1].chant, (ChantRef{ChantKind::Team, "8"}));
    ASSERT_EQ(plan->skipped.size(), 3u);
    EXPECT_EQ(plan->skipped[0].source, "line 5");

    const auto result = InstallMany(game.Game(), *plan, RealDecoder(), 4, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(Chants(result->installed), (std::vector<std::string>{"fm_pl_7.wav", "fm_tm_8.wav"}));
}

TEST_F(InstallManyTest, FileRemovedBeforeItsTurnSkipsOnlyItself) {
    squad.Write("pl_1.wav", test::PlayableWav("one"));
    squad.Write("pl_2.wav", test::PlayableWav("two"));
    squad.Write("pl_1-again.mp3", "x");
    const auto plan = PlanFromFolder(squad.path(), std::nullopt);
    ASSERT_TRUE(plan.has_value());
    fs::remove(squad / "pl_2.wav");
    std::size_t reports = 0;
    const auto result =
        InstallMany(game.Game(), *plan, RealDecoder(), 2, [&](std::size_t done, std::size_t total) {
            ++reports;
            EXPECT_LE(done, total);
        });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(Chants(result->installed), std::vector<std::string>{"fm_pl_1.wav"});
    EXPECT_EQ(reports, 2u);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_1.wav");
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_1\", 0, 1, 2, 0\r\n");
}

TEST_F(InstallManyTest, GameWithoutAListInstallsNothing) {
    squad.Write("pl_1.wav", test::PlayableWav("one"));
    fs::remove(game.List());
    const auto plan = PlanFromFolder(squad.path(), std::nullopt);
    ASSERT_TRUE(plan.has_value());
    EXPECT_FALSE(InstallMany(game.Game(), *plan, RealDecoder(), 2, {}).has_value());
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

// A WAV file of a 997 Hz sine at `amplitude` of full scale, stereo, and its loudness as
// libebur128 measures it in one pass.
double WriteSine(const fs::path& file, double amplitude) {
    audio::PcmSound sound{44100, 2, {}};
    for (std::size_t i = 0; i < 44100 * 3; ++i) {
        const auto value = static_cast<std::int16_t>(
            std::lround(amplitude * 32767 *
                        std::sin(2 * std::numbers::pi * 997 * static_cast<double>(i) / 44100)));
        sound.samples.insert(sound.samples.end(), {value, value});
    }
    EXPECT_TRUE(audio::WritePcmSound(sound, file).has_value());
    return *audio::MeasureLoudnessOnOneState(sound)->integrated;
}

double MeasuredChant(const fs::path& file) {
    const auto sound = audio::ReadPcmSound(Utf8FromPath(file));
    EXPECT_TRUE(sound.has_value());
    return sound ? audio::MeasureLoudnessOnOneState(*sound)->integrated.value_or(0) : 0;
}

// A batch whose items are cut, faded and levelled on the way in, beside items that ask nothing
// and are installed exactly as before; the game's loudness is told once, from the chants the
// game held before the batch, though the batch replaces one of them and adds a quiet one.
TEST_F(InstallManyTest, ShapedItemsAndTheGamesLoudnessToldBeforeAnyIsInstalled) {
    std::vector<double> held;
    BatchPlan before;
    for (const auto& [id, amplitude] : {std::pair{"1", 0.5}, {"2", 0.1}, {"3", 0.02}}) {
        const fs::path file = squad / ("pl_" + std::string(id) + ".wav");
        held.push_back(WriteSine(file, amplitude));
        before.items.push_back(BatchItem{ChantRef{ChantKind::Player, id}, Utf8FromPath(file)});
    }
    ASSERT_TRUE(audio::InstallBatch(game.Game(), before, {}).has_value());
    const double median = held[1];

    squad.Write("team.wav", test::PlayableWav("a team chant"));
    BatchPlan plan;
    // Replaces the game's loudest chant at the game's loudness, and adds one at -40 LUFS that
    // would pull the median down were it told after either was installed.
    plan.items.push_back(BatchItem{ChantRef{ChantKind::Player, "1"},
                                   test::CorpusFile("pieces-vbr.mp3"),
                                   ChantShape{2.0, 9.0, 0.25, 0.5, std::nullopt}, true});
    plan.items.push_back(BatchItem{ChantRef{ChantKind::Player, "4"}, test::CorpusFile("speech.wav"),
                                   ChantShape{std::nullopt, std::nullopt, 0, 0, -40.0}, false});
    plan.items.push_back(BatchItem{ChantRef{ChantKind::Player, "5"},
                                   test::CorpusFile("long22k.wav"), ChantShape{}, true});
    plan.items.push_back(
        BatchItem{ChantRef{ChantKind::Team, "3"}, Utf8FromPath(squad / "team.wav")});
    const auto result = audio::InstallBatch(game.Game(), plan, {});
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->skipped.empty()) << result->skipped.front().reason;
    EXPECT_NE(result->loudnessOfTheGame.find("median of the 3 chants"), std::string::npos)
        << result->loudnessOfTheGame;
    EXPECT_EQ(result->shaped.size(), 3u);

    EXPECT_NEAR(MeasuredChant(game.Sounds() / "fm_pl_1.wav"), median, 0.1);
    EXPECT_NEAR(MeasuredChant(game.Sounds() / "fm_pl_4.wav"), -40, 0.1);
    EXPECT_NEAR(MeasuredChant(game.Sounds() / "fm_pl_5.wav"), median, 0.1);
    const test::WavFile cut = test::ParseWav(test::ReadBytes(game.Sounds() / "fm_pl_1.wav"));
    EXPECT_EQ(cut.dataSize, 7u * 44100 * cut.blockAlign) << "seven seconds, to the sample";
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_tm_3.wav"), test::PlayableWav("a team chant"))
        << "asking nothing, a WAV file the game plays is copied byte for byte";
}

}  // namespace
}  // namespace stadivox
