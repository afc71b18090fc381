// The ID dialog's flow over a fake dialog, on a real game in a temporary folder: what each
// confirm installs and shows, when the dialog closes, and a close asked for mid-install.
#include "app/id_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/chant_texts.h"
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
    bool showing = false;
    // What the player does while the progress window is up.
    std::function<void()> during = [] {};
    std::vector<std::string> did;
};

struct Dialog {
    test::MessageRecorder messages;
    FakeIdDialog view;
    IdDialog flow{messages, view};
    Dialog() { view.flow = &flow; }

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
    std::vector<std::string> expected = {"shown"};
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
    EXPECT_EQ(dialog.view.did, (std::vector<std::string>{"shown", "aside", "closed"}));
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
        EXPECT_EQ(dialog.view.did,
                  (std::vector<std::string>{"shown", "decoded", "still shown", "closed"}));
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
    EXPECT_EQ(dialog.view.did, (std::vector<std::string>{"shown", "closed"}));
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

}  // namespace
}  // namespace stadivox
