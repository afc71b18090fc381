#include "core/chant_install.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/install_many.h"
#include "game_fixture.h"
#include "playable_wav.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

using test::GameFixture;

class ChantInstallTest : public testing::Test {
protected:
    GameFixture game;
    int decodings = 0;
    // MP3 sources go through this stand-in here (the audio tests use the real decoders): it
    // runs `duringDecoding`, then fails with `decodingError` or writes its own bytes.
    std::function<void()> duringDecoding = [] {};
    std::string decodingError;
    ChantDecoder decoder = [this](const std::string&,
                                  const std::string& target) -> std::expected<void, std::string> {
        ++decodings;
        duringDecoding();
        if (!decodingError.empty()) {
            return std::unexpected(decodingError);
        }
        WriteFileAtomically(PathFromUtf8(target), "RIFF decoded");
        return {};
    };

    // A ".wav" source is a WAV file the game plays unless `bytes` say otherwise; any other
    // source holds bytes that are no WAV file, so it takes the decoding road.
    std::string Source(const std::string& name, const std::string& bytes = {}) {
        const std::string content = !bytes.empty()           ? bytes
                                    : name.ends_with(".wav") ? test::PlayableWav("chant bytes")
                                                             : std::string("MPEG chant bytes");
        return Utf8FromPath(game.root.Write("music/" + name, content));
    }
    InstallResult Install(const std::string& source, const std::string& id,
                          ChantKind kind = ChantKind::Player) {
        return InstallChant(InstallRequest{source, game.Game(), id, kind}, decoder);
    }
    std::string Chant(const std::string& name) const {
        return test::ReadBytes(game.Sounds() / PathFromUtf8(name));
    }
};

InstallError ErrorOf(const InstallResult& result) {
    EXPECT_FALSE(result.has_value());
    return result ? InstallError::NoId : result.error().error;
}

TEST_F(ChantInstallTest, WavIsCopiedByteForByteAndRegistered) {
    const std::string wav = test::PlayableWav(std::string("\0\xff odd bytes", 12));
    const auto result = Install(Source("песня.wav", wav), "007");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(PathFromUtf8(result->file), game.Sounds() / "fm_pl_007.wav");
    EXPECT_TRUE(result->lineAdded);
    EXPECT_FALSE(result->convertedWav);
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(Chant("fm_pl_007.wav"), wav);
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_007\", 0, 1, 2, 0\r\n");
}

TEST_F(ChantInstallTest, TeamAndPlayerOfOneIdGiveTwoChants) {
    ASSERT_TRUE(Install(Source("a.wav", test::PlayableWav("player")), "0000000042").has_value());
    ASSERT_TRUE(Install(Source("b.wav", test::PlayableWav("team")), "0000000042", ChantKind::Team)
                    .has_value());
    EXPECT_EQ(Chant("fm_pl_0000000042.wav"), test::PlayableWav("player"));
    EXPECT_EQ(Chant("fm_tm_0000000042.wav"), test::PlayableWav("team"));
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_PLAYER_CHANT, \"FM_pl_0000000042\", 0, 1, 2, 0\r\n"
                                    "SOUND_TEAM_CHANT, \"FM_tm_0000000042\", 0, 1, 2, 0\r\n");
}

TEST_F(ChantInstallTest, SameIdAgainReplacesTheFileAndKeepsTheList) {
    ASSERT_TRUE(Install(Source("first.wav", test::PlayableWav("first chant, the longer one")), "7")
                    .has_value());
    const std::string list = game.ListBytes();
    const auto again = Install(Source("second.wav", test::PlayableWav("second")), "7");
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->lineAdded);
    EXPECT_EQ(Chant("fm_pl_7.wav"), test::PlayableWav("second"));
    EXPECT_EQ(game.ListBytes(), list);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
}

TEST_F(ChantInstallTest, EmptyIdIsRefusedBeforeAnythingElse) {
    fs::remove(game.List());
    EXPECT_EQ(ErrorOf(Install(Source("a.wav"), "")), InstallError::NoId);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

TEST_F(ChantInstallTest, MissingListStopsBeforeAnythingIsCopied) {
    fs::remove(game.List());
    EXPECT_EQ(ErrorOf(Install(Source("a.wav"), "7")), InstallError::NoMatchSoundsList);
    EXPECT_EQ(ErrorOf(Install(Source("a.mp3"), "7")), InstallError::NoMatchSoundsList);
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

TEST_F(ChantInstallTest, OtherExtensionsInstallNothing) {
    for (const std::string_view name : {"chant.WAV", "chant.Mp3", "chant", "chant.wav.txt", ""}) {
        const std::string source = name.empty() ? std::string() : Source(std::string(name));
        const auto result = Install(source, "7");
        ASSERT_TRUE(result.has_value()) << name;
        EXPECT_EQ(result->file, "") << name;
    }
    EXPECT_EQ(decodings, 0);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

TEST_F(ChantInstallTest, FailedCopyKeepsTheOldChant) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old chant");
    fs::create_directories(game.root / "music/folder.wav");
    for (const char* source : {"music/vanished.wav", "music/folder.wav"}) {
        const auto result = Install(Utf8FromPath(game.root / source), "7");
        EXPECT_EQ(ErrorOf(result), InstallError::CopyFailed) << source;
    }
    EXPECT_EQ(Chant("fm_pl_7.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

// The list is looked for again once the chant is ready: gone, it takes no chant in.
TEST_F(ChantInstallTest, ListRemovedDuringTheInstallIsReportedAsMissing) {
    duringDecoding = [this] { fs::remove(game.List()); };
    EXPECT_EQ(ErrorOf(Install(Source("a.mp3"), "7")), InstallError::NoMatchSoundsList);
    EXPECT_EQ(test::ListFolder(game.Sounds()), "");
}

#ifndef _WIN32
TEST_F(ChantInstallTest, SoundsFolderWithoutWriteRightsGivesCopyFailed) {
    const std::string source = Source("a.wav");
    game.root.Write("game/data/sounds/fm_pl_7.wav", "old chant");
    fs::permissions(game.root.path(), fs::perms::all);
    fs::permissions(game.Sounds(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    InstallResult result;
    {
        test::ActAsUnprivilegedUser nobody;
        result = Install(source, "7");
    }
    EXPECT_EQ(ErrorOf(result), InstallError::CopyFailed);
    EXPECT_EQ(Chant("fm_pl_7.wav"), "old chant");
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
}

// A list that cannot be written is found before the chant goes in, on either road: the failure
// names the system's error, and neither a new chant nor a replacement is left without its line.
TEST_F(ChantInstallTest, RegistrationFailureIsAValueAndChangesNothing) {
    const std::string wav = Source("a.wav");
    const std::string mp3 = Source("b.mp3");
    // Only the list is closed: the game's folders (its history, the lock file) are open.
    for (const fs::path& folder : {game.root.path(), game.root / "game", game.root / "game/data",
                                   game.Sounds(), game.List().parent_path()}) {
        fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(game.List(), fs::perms::owner_read | fs::perms::others_read);
    game.root.Write("game/data/sounds/fm_pl_9.wav", "old chant");
    InstallResult fromWav;
    InstallResult fromMp3;
    InstallResult replacing;
    {
        test::ActAsUnprivilegedUser nobody;
        fromWav = Install(wav, "7");
        fromMp3 = Install(mp3, "8");
        replacing = Install(wav, "9");
    }
    for (const InstallResult* result : {&fromWav, &fromMp3, &replacing}) {
        ASSERT_EQ(ErrorOf(*result), InstallError::ListUpdateFailed);
        EXPECT_NE(result->error().detail.find("match_sounds.cfg"), std::string::npos);
        EXPECT_NE(result->error().detail.find("Permission denied"), std::string::npos);
    }
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_9.wav");
    EXPECT_EQ(Chant("fm_pl_9.wav"), "old chant");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}
#endif

TEST_F(ChantInstallTest, Mp3IsDecodedAndRegistered) {
    const auto result = Install(Source("chant.mp3"), "12", ChantKind::Team);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(decodings, 1);
    EXPECT_EQ(Chant("fm_tm_12.wav"), "RIFF decoded");
    EXPECT_EQ(game.ListBytes(), std::string(test::kRealisticList) +
                                    "\r\nSOUND_TEAM_CHANT, \"FM_tm_12\", 0, 1, 2, 0\r\n");
}

// Whatever the name, a source the game cannot play as it is goes to the decoder: a WAV file of
// another kind is converted, never copied, and the result says so.
TEST_F(ChantInstallTest, EverySourceButAPlayableWavIsDecoded) {
    struct Case {
        const char* name;
        std::string bytes;
        bool convertedWav;
    };
    std::string pcm24 = test::PlayableWav("24-bit samples");
    pcm24[34] = 24;
    std::string sixChannels = test::PlayableWav("six channels");
    sixChannels[22] = 6;
    // Written to a pipe: the sizes were not known when the header went out.
    std::string streamed = test::PlayableWav("streamed samples");
    streamed.replace(4, 4, "\xff\xff\xff\xff");
    streamed.replace(40, 4, "\xff\xff\xff\xff");

    int id = 0;
    for (const Case& c :
         {Case{"24-bit.wav", pcm24, true}, Case{"six.wav", sixChannels, true},
          Case{"streamed.wav", streamed, true}, Case{"empty.wav", "", true},
          Case{"mpeg.wav", "\xff\xfb\x90\x64", true}, Case{"chant.FLAC", "fLaC", false},
          Case{"chant.ogg", "OggS", false}, Case{"chant.oga", "OggS", false},
          Case{"chant.Opus", "OggS", false}, Case{"chant.webm", "\x1a\x45\xdf\xa3", false},
          Case{"chant.m4a", "ftyp", false}, Case{"chant.AAC", "\xff\xf1", false},
          Case{"chant.mp4", "ftyp", false}}) {
        const std::string chantId = std::to_string(++id);
        const std::string source =
            Utf8FromPath(game.root.Write("music/" + std::string(c.name), c.bytes));
        const int before = decodings;
        const auto result = Install(source, chantId);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(decodings, before + 1) << c.name;
        EXPECT_EQ(result->convertedWav, c.convertedWav) << c.name;
        EXPECT_EQ(Chant("fm_pl_" + chantId + ".wav"), "RIFF decoded") << c.name;
    }
}

// A source that cannot be decoded replaces no chant and adds no line, whatever its kind.
TEST_F(ChantInstallTest, UndecodableSourceReplacesNothing) {
    game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("old chant"));
    decodingError = "No audio that Stadivox can decode";
    for (const char* name : {"float.wav", "chant.webm", "chant.m4a", "chant.mp3"}) {
        const auto result = Install(Source(name, "no audio here"), "7");
        EXPECT_EQ(ErrorOf(result), InstallError::DecodingFailed) << name;
        EXPECT_EQ(result.error().detail, decodingError) << name;
    }
    EXPECT_EQ(Chant("fm_pl_7.wav"), test::PlayableWav("old chant"));
    EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

// A WAV file whose header and size disagree, or that holds no sound, becomes no chant: it is
// neither copied nor decoded, the chant it would replace stays, and the reason is named.
TEST_F(ChantInstallTest, WavThatIsNoChantIsRefused) {
    const std::string second(16000, '\x11');  // 8 kHz, 16-bit mono
    std::string cutShort = test::PlayableWav(second);
    cutShort.resize(44 + 56);
    std::string headerOnly = test::PlayableWav(std::string(180 * 16000, '\0'));
    headerOnly.resize(44);
    std::string unfinished = test::PlayableWav(second);  // the sizes were never written
    unfinished.replace(40, 4, std::string(4, '\0'));
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t sparseSize;  // grown to this size without writing, when not 0
        WavFlaw flaw;
        const char* says;
    };
    for (const Case& c : {
             Case{"cut-short.wav", cutShort, 0, WavFlaw::CutShort,
                  "cut short: its header says 1.0 s of sound, the file holds 0.0 s"},
             Case{"header-of-180-s.wav", headerOnly, 0, WavFlaw::CutShort,
                  "its header says 180.0 s"},
             Case{"header-only.wav", test::PlayableWav(""), 0, WavFlaw::NoSound, "no sound"},
             Case{"half-a-sample.wav", test::PlayableWav("x"), 0, WavFlaw::NoSound, "no sound"},
             Case{"unfinished.wav", unfinished, 0, WavFlaw::NoSound,
                  "header says it holds no sound, though 16000 bytes follow it"},
             Case{"trailing-junk.wav", test::PlayableWav(second) + std::string(17 << 20, 'j'), 0,
                  WavFlaw::Oversized, "17.0 MiB, far more than its header's 1.0 s of sound"},
             Case{"sparse.wav", test::PlayableWav(second), 4'831'838'208, WavFlaw::Oversized,
                  "4.5 GiB, larger than a WAV file can be"},
         }) {
        game.root.Write("game/data/sounds/fm_pl_7.wav", test::PlayableWav("old chant"));
        const fs::path source = game.root.Write("music/" + std::string(c.name), c.bytes);
        if (c.sparseSize != 0) {
            fs::resize_file(source, c.sparseSize);
        }
        for (const std::string id : {"7", "8"}) {
            const auto result = Install(Utf8FromPath(source), id);
            ASSERT_EQ(ErrorOf(result), InstallError::SourceRefused) << c.name;
            EXPECT_EQ(result.error().flaw, c.flaw) << c.name;
            EXPECT_NE(result.error().detail.find(c.says), std::string::npos)
                << c.name << ": " << result.error().detail;
        }
        BatchPlan plan;
        plan.items = {BatchItem{ChantRef{ChantKind::Player, "7"}, Utf8FromPath(source)}};
        const auto batch = InstallMany(game.Game(), plan, decoder, 1, {});
        ASSERT_TRUE(batch.has_value()) << batch.error();
        ASSERT_EQ(batch->skipped.size(), 1u) << c.name;
        EXPECT_NE(batch->skipped.front().reason.find(c.says), std::string::npos)
            << c.name << ": " << batch->skipped.front().reason;
        fs::remove(source);
        EXPECT_EQ(decodings, 0) << c.name;
        EXPECT_EQ(test::ListFolder(game.Sounds()), "fm_pl_7.wav") << c.name;
        EXPECT_EQ(Chant("fm_pl_7.wav"), test::PlayableWav("old chant")) << c.name;
        EXPECT_EQ(game.ListBytes(), test::kRealisticList) << c.name;
    }
}

TEST_F(ChantInstallTest, FailedDecodingRegistersNothing) {
    decodingError = "decoder failed";
    const auto result = Install(Source("chant.mp3"), "12");
    EXPECT_EQ(ErrorOf(result), InstallError::DecodingFailed);
    EXPECT_EQ(result.error().detail, "decoder failed");
    EXPECT_EQ(game.ListBytes(), test::kRealisticList);
}

}  // namespace
}  // namespace stadivox
