// The ID dialog's flow over a fake dialog, on a real game in a temporary folder: what each
// confirm installs and shows, when the dialog closes, and a close asked for mid-install.
#include "app/id_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/chant_texts.h"
#include "app/install_feedback.h"
#include "audio/decode_to_wav.h"
#include "audio_corpus.h"
#include "case_name.h"
#include "game_fixture.h"
#include "message_recorder.h"
#include "playable_wav.h"
#include "tone_wav.h"

namespace stadivox {
namespace {

// A dialog that plays the player's role: while shown, it types each ID of `typed` in turn and
// confirms it, until the flow closes it; everything the flow asks of it is written down.
class FakeIdDialog final : public IdDialogView {
public:
    std::string TypedId() const override { return id; }
    ChantKind ChosenKind() const override { return kind; }
    void ShowCaptions(const LanguageTexts& texts) override {
        did.push_back("captions " + texts[TextKey::InstallButton]);
    }
    void ShowModal() override {
        did.push_back(id.empty() ? "shown" : "shown with " + id);
        showing = true;
        for (const std::string& next : typed) {
            if (!showing) {
                break;
            }
            id = next;
            flow->Confirm();
        }
        if (showing) {
            did.push_back("left open");
        }
        showing = false;
    }
    void ClearId() override { id.clear(); }
    void ShowLevelling(const std::optional<std::string>& line) override {
        did.push_back(line ? "levelling: " + *line : "no levelling");
    }
    bool LevellingKept() const override { return keepLevelling; }
    void Close() override {
        did.push_back("closed");
        showing = false;
    }
    void RunAside(const std::function<void()>& work) override {
        did.push_back("aside");
        during();
        work();
    }
    std::expected<void, std::string> Decode(const std::string& source,
                                            const std::string& target) override {
        did.push_back("decoded");
        during();
        return audio::DecodeToWav(source, target, [](int) {});
    }

    IdDialog* flow = nullptr;
    std::vector<std::string> typed;
    std::string id;
    ChantKind kind = ChantKind::Player;
    bool keepLevelling = true;
    bool showing = false;
    // What the player does while the progress window is up.
    std::function<void()> during = [] {};
    std::vector<std::string> did;
};

struct Dialog {
    test::MessageRecorder messages;
    FakeIdDialog view;
    IdDialog flow{messages, view};
    Dialog() {
        view.flow = &flow;
        flow.SetTexts(LoadLanguageTexts(
            PathFromUtf8(std::string(STADIVOX_LANGUAGE_FOLDER) + "/english.lng")));
        view.did.clear();
    }

    std::vector<std::optional<TextKey>> Shown() const {
        std::vector<std::optional<TextKey>> keys;
        for (const Message& message : messages.shown) {
            keys.push_back(message.key);
        }
        return keys;
    }
};

struct ConfirmCase {
    const char* name;
    std::string source;  // a corpus file; "" a playable WAV, "junk" an MP3 of no sound
    bool withList;
    std::vector<std::string> typed;
    std::vector<std::optional<TextKey>> messages;
    std::vector<std::string> did;  // after the showing
    bool installed;                // fm_pl_123.wav is in the sounds folder
};

void PrintTo(const ConfirmCase& c, std::ostream* out) {
    *out << c.name;
}

std::string SourceFile(test::GameFixture& game, const std::string& name) {
    if (name.empty()) {
        return Utf8FromPath(game.root.Write("chant.wav", test::PlayableWav("abcd")));
    }
    if (name == "junk") {
        return Utf8FromPath(game.root.Write("junk.mp3", "no frame of sound in here"));
    }
    return test::CorpusFile(name);
}

class IdDialogConfirm : public testing::TestWithParam<ConfirmCase> {};

TEST_P(IdDialogConfirm, ShowsItsFeedbackAndClosesOrStays) {
    const ConfirmCase& c = GetParam();
    test::GameFixture game;
    if (!c.withList) {
        fs::remove(game.List());
    }
    const std::string source = SourceFile(game, c.source);
    Dialog dialog;
    dialog.view.typed = c.typed;
    dialog.flow.AskAndInstall(source, game.Game());
    EXPECT_EQ(dialog.Shown(), c.messages);
    std::vector<std::string> expected = {"no levelling", "shown"};
    expected.insert(expected.end(), c.did.begin(), c.did.end());
    EXPECT_EQ(dialog.view.did, expected);
    EXPECT_EQ(fs::exists(game.Sounds() / "fm_pl_123.wav"), c.installed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdDialogConfirm,
    testing::Values(
        ConfirmCase{"Installed", "", true, {"123"}, {}, {"closed"}, true},
        ConfirmCase{"NoIdStaysOpen", "", true, {""}, {TextKey::IdMissing}, {"left open"}, false},
        ConfirmCase{"NoIdThenAnId", "", true, {"", "123"}, {TextKey::IdMissing}, {"closed"}, true},
        ConfirmCase{"NoListCloses", "", false, {"123"}, {TextKey::ListMissing}, {"closed"}, false},
        ConfirmCase{"DecodedOnTheWayIn",
                    "stereo-44k-cbr.mp3",
                    true,
                    {"123"},
                    {},
                    {"decoded", "closed"},
                    true},
        ConfirmCase{"UndecodableStaysOpen",
                    "junk",
                    true,
                    {"123"},
                    {TextKey::DecodingFailed},
                    {"decoded", "left open"},
                    false}),
    test::CaseName());

// The levelling runs aside, off the window's thread, before the chant goes in.
TEST(IdDialog, LevelsOnTheWayInWhenTheSettingIsOn) {
    test::GameFixture game;
    const std::string source = Utf8FromPath(game.root.Write("chant.wav", test::ToneWav(1, 0.8)));
    Dialog dialog;
    dialog.view.typed = {"123"};
    dialog.flow.AskAndInstall(source, game.Game(), LoudnessSetting{LoudnessMode::Lufs, -30.0});
    EXPECT_EQ(dialog.view.did,
              (std::vector<std::string>{"levelling: Levelled to -30.0 LUFS on the way in", "shown",
                                        "aside", "closed"}));
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_123.wav"));
    EXPECT_NE(test::ReadBytes(game.Sounds() / "fm_pl_123.wav"),
              test::ReadBytes(PathFromUtf8(source)));
}

// A close asked for while the chant is decoded waits for the end of the install, even one that
// would keep the dialog open; a second confirm meanwhile installs nothing.
TEST(IdDialog, ACloseDuringTheInstallWaitsForItsEnd) {
    for (const char* source : {"stereo-44k-cbr.mp3", "junk"}) {
        SCOPED_TRACE(source);
        test::GameFixture game;
        Dialog dialog;
        dialog.view.typed = {"123"};
        dialog.view.during = [&] {
            dialog.flow.RequestClose();
            dialog.view.id = "45";
            dialog.flow.Confirm();
            dialog.view.did.push_back(dialog.view.showing ? "still shown" : "gone");
        };
        dialog.flow.AskAndInstall(SourceFile(game, source), game.Game());
        EXPECT_EQ(dialog.view.did, (std::vector<std::string>{"no levelling", "shown", "decoded",
                                                             "still shown", "closed"}));
        EXPECT_FALSE(fs::exists(game.Sounds() / "fm_pl_45.wav"));
    }
}

// Each showing starts with an empty ID and leaves none behind, even one left open.
TEST(IdDialog, EveryShowingStartsAndEndsWithAnEmptyId) {
    test::GameFixture game;
    Dialog dialog;
    dialog.view.id = "typed before";
    dialog.view.typed = {"77"};
    fs::remove(game.List());
    dialog.flow.AskAndInstall(SourceFile(game, ""), game.Game());
    EXPECT_EQ(dialog.view.did, (std::vector<std::string>{"no levelling", "shown", "closed"}));
    EXPECT_EQ(dialog.view.id, "");
    test::GameFixture withList;
    dialog.view.typed = {"123"};
    dialog.flow.AskAndInstall(SourceFile(withList, "junk"), withList.Game());
    EXPECT_EQ(dialog.view.did.back(), "left open");
    EXPECT_EQ(dialog.view.id, "") << "kept while open, cleared once the showing ended";
}

// The dialog keeps its own texts: its captions and boxes follow SetTexts only.
TEST(IdDialog, SpeaksWithTheTextsLastGivenIt) {
    test::GameFixture game;
    Dialog dialog;
    LanguageTexts texts;
    texts[TextKey::InstallButton] = "Put in";
    texts[TextKey::IdMissing] = "Type an ID";
    dialog.flow.SetTexts(texts);
    texts[TextKey::IdMissing] = "changed after";
    dialog.view.typed = {""};
    dialog.flow.AskAndInstall(Utf8FromPath(game.root.Write("chant.wav", test::PlayableWav("abcd"))),
                              game.Game());
    EXPECT_EQ(dialog.view.did.front(), "captions Put in");
    ASSERT_EQ(dialog.messages.shown.size(), 1u);
    EXPECT_EQ(dialog.messages.shown[0].text, "Type an ID");
}

// The line the main window shows after each showing: what the last install tried came to.
struct StatusCase {
    const char* name;
    std::string source;  // as ConfirmCase names it
    std::vector<std::string> typed;
    bool chantBefore;  // fm_pl_123.wav is there before the showing
    std::optional<std::string> status;
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

class IdDialogStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(IdDialogStatus, TellsTheMainWindowWhatHappened) {
    const StatusCase& c = GetParam();
    test::GameFixture game;
    if (c.chantBefore) {
        game.root.Write("game/data/sounds/fm_pl_123.wav", test::PlayableWav("old"));
    }
    Dialog dialog;
    dialog.view.typed = c.typed;
    const IdDialogOutcome outcome =
        dialog.flow.AskAndInstall(SourceFile(game, c.source), game.Game());
    EXPECT_EQ(outcome.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdDialogStatus,
    testing::Values(
        StatusCase{"New", "", {"123"}, false, "Installed player 123"},
        StatusCase{"Replaced",
                   "",
                   {"123"},
                   true,
                   "Installed player 123 (replaced the chant before; Undo in the chants window "
                   "takes it back)"},
        StatusCase{"NoIdTriesNothing", "", {""}, false, std::nullopt},
        StatusCase{"Undecodable", "junk", {"124"}, false, "Not installed: player 124"},
        StatusCase{"TheLastTryCounts", "junk", {"", "124"}, false, "Not installed: player 124"}),
    test::CaseName());

// A chant that made the history drop the oldest change says so on the status line.
TEST(IdDialog, TheStatusSaysWhatTheHistoryDropped) {
    test::GameFixture game;
    Dialog dialog;
    InstalledChant installed{"fm_pl_1.wav", true, false, {"install of player 7"}};
    EXPECT_EQ(StatusFor(installed, InstallRequest{"x", game.Game(), "1", ChantKind::Team}, false,
                        dialog.flow.texts()),
              "Installed team 1; the history is full: the install of player 7 can no longer be "
              "undone");
}

// With a target set, the dialog says it will level the chant; unchecking the switch installs
// the file as it is and turns the setting off for the installs after it.
TEST(IdDialog, TheLevellingSwitchTurnsTheSettingOff) {
    test::GameFixture game;
    const std::string source = Utf8FromPath(game.root.Write("chant.wav", test::ToneWav(1, 0.8)));
    Dialog dialog;
    dialog.view.typed = {"123"};
    dialog.view.keepLevelling = false;
    const IdDialogOutcome outcome =
        dialog.flow.AskAndInstall(source, game.Game(), LoudnessSetting{LoudnessMode::Game, -16.0});
    EXPECT_EQ(dialog.view.did.front(),
              "levelling: Levelled to the median of the game's chants on the way in");
    EXPECT_EQ(outcome.loudness.mode, LoudnessMode::Off);
    EXPECT_EQ(test::ReadBytes(game.Sounds() / "fm_pl_123.wav"),
              test::ReadBytes(PathFromUtf8(source)));
}

// Levelling a WAV file the game cannot play as it is still tells the player it was converted.
TEST(IdDialog, TheConvertedNoteSurvivesLevelling) {
    test::GameFixture game;
    const std::string source = test::CorpusFile("pcm-24-mono.wav");
    Dialog dialog;
    dialog.view.typed = {"123"};
    dialog.flow.AskAndInstall(source, game.Game(), LoudnessSetting{LoudnessMode::Lufs, -20.0});
    EXPECT_EQ(dialog.Shown(), (std::vector<std::optional<TextKey>>{TextKey::WavConverted}));
    EXPECT_TRUE(fs::exists(game.Sounds() / "fm_pl_123.wav"));
}

}  // namespace
}  // namespace stadivox
