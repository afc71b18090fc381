// The main window's flows over a fake window and a fake ID dialog, on a real game in a temporary
// folder with the shipped language files: what each action opens, installs and shows, the close
// rule during an action, the language and the settings at the end.
#include "app/main_window_flows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/install_batch.h"
#include "case_name.h"
#include "game_fixture.h"
#include "message_recorder.h"
#include "playable_wav.h"

namespace stadivox {
namespace {

// An output that plays nothing and keeps every sound "playing" until it is stopped.
class SilentOutput final : public audio::AudioOutput {
public:
    // The sound never runs out by itself, so when a test sees the player no longer playing,
    // something stopped it.
    class Sound final : public audio::PlayingSound {
    public:
        bool IsPlaying() const override { return true; }
    };
    // The decoder is dropped unread, so a preview here depends on the file being opened, not on
    // its length.
    std::unique_ptr<audio::PlayingSound> Play(std::unique_ptr<audio::Decoder>) override {
        return std::make_unique<Sound>();
    }
};

using Log = std::vector<std::string>;

// The ID dialog: shown, it writes down the file it asks for and closes at once.
class ClosingIdDialog final : public IdDialogView {
public:
    explicit ClosingIdDialog(Log& log) : log_(log) {}
    std::string TypedId() const override { return typed; }
    ChantKind ChosenKind() const override { return ChantKind::Player; }
    void ShowCaptions(const LanguageTexts& texts) override {
        install = texts[TextKey::InstallButton];
    }
    void ShowModal() override {
        // The order matters: the file is logged, then during runs while the dialog counts as
        // shown, and only then is the ID confirmed. Returning ends the showing, whatever the
        // confirm came to.
        log_.push_back("id dialog for " + dialog->source());
        during();
        if (!typed.empty()) {
            dialog->Confirm();
        }
    }
    // Clearing does nothing here, so an ID set once is confirmed again at each later showing; the
    // tests that install twice rely on it.
    void ClearId() override {}
    // Only a real line is logged. An install without a loudness target therefore leaves three
    // entries in the log, and one with a target leaves four.
    void ShowLevelling(const std::optional<std::string>& line) override {
        if (line) {
            log_.push_back(*line);
        }
    }
    bool LevellingKept() const override { return keepLevelling; }
    void Close() override {}
    // The work runs on the calling thread and is finished on return, so the tests need no waiting.
    void RunAside(const std::function<void()>& work) override { work(); }
    // Reports success without writing the target; the tests here that confirm an ID do it with WAV
    // sources.
    std::expected<void, std::string> Decode(const std::string&, const std::string&) override {
        return {};
    }

    IdDialog* dialog = nullptr;
    // The ID the player types and confirms; none: the dialog is closed without a confirm.
    std::string typed;
    bool keepLevelling = true;
    std::function<void()> during = [] {};
    // The last caption the dialog was given, which shows whether a language switch reached it.
    std::string install;

private:
    Log& log_;
};

// The main window's controls as plain values; each window it opens writes a line.
class FakeMainWindow final : public MainWindowView {
public:
    explicit FakeMainWindow(Log& log) : log_(log) {}

    void RefreshDrives() override { log_.push_back("drives"); }
    void ShowDriveOf(const std::string&) override {}
    // A folder that does not exist leaves the list where it was and returns false, which is what
    // lets the flows fall back to another one. The error code keeps a failed lookup from throwing.
    bool MoveFolderList(const fs::path& folder) override {
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            return false;
        }
        folderList = Utf8FromPath(folder);
        return true;
    }
    std::string FolderListFolder() const override { return folderList; }
    void ReadFileList(const std::string&) override {}
    std::string GameFolderText() const override { return gameFolder; }
    void ShowGameFolder(const std::string& folder) override { gameFolder = folder; }
    bool PlayOnClick() const override { return playOnClick; }
    void CheckPlayOnClick(bool checked) override { playOnClick = checked; }
    bool EnglishChecked() const override { return english; }
    bool RussianChecked() const override { return russian; }
    // At most one switch ends up checked: asked for both, Russian wins, and asked for neither,
    // both are off.
    void CheckLanguages(bool englishChecked, bool russianChecked) override {
        english = englishChecked && !russianChecked;
        russian = russianChecked;
    }
    void ShowTexts(const LanguageTexts& texts) override {
        log_.push_back("texts " + texts[TextKey::Player]);
    }
    void StartCredit() override { log_.push_back("credit"); }
    void ShowStatus(const std::string& shown) override { status = shown; }
    void ShowNoGameHint(const std::optional<std::string>& shown) override { hint = shown; }
    // The two log lines bracket the action, so whatever stands between them in an expected log
    // happened while the window was disabled.
    void RunDisabled(const std::function<void()>& action) override {
        log_.push_back("disabled");
        action();
        log_.push_back("enabled");
    }
    // No kind set means the player cancelled the question.
    std::optional<ChantKind> ChooseKind(const LanguageTexts&) override {
        log_.push_back("kind?");
        return kind;
    }
    // Logs the size of the plan, then runs the real batch install on the game in the temporary
    // folder, so the summary and the status come from files really copied.
    std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game,
                                                         const BatchPlan& plan,
                                                         const LanguageTexts&) override {
        log_.push_back("batch of " + std::to_string(plan.items.size()));
        return audio::InstallBatch(game, plan, {});
    }
    // The setting is overwritten at each showing, as if the player had changed it there. A test
    // that opens this window must set chantsWindowLoudness first if it cares about the loudness
    // afterwards.
    void ShowChantsWindow(const GameFolder&, LoudnessSetting& loudness) override {
        log_.push_back("chants window");
        loudness = chantsWindowLoudness;
    }
    // whileShaping runs before the choice is looked at, so it happens for a cancelled cut as well.
    // With shapes off, the answer is the empty one of a cancelled window.
    std::optional<audio::ShapedSource> ShapeFile(const std::string& source) override {
        log_.push_back("cut and fade");
        whileShaping();
        if (!shapes) {
            return std::nullopt;
        }
        // A failure is recorded and then answered like a cancel, because gtest's ASSERT macros
        // cannot be used in a function that returns a value.
        auto shaped = audio::ShapedSource::Make(source, ChantShape{});
        EXPECT_TRUE(shaped.has_value());
        if (!shaped) {
            return std::nullopt;
        }
        // The result is moved out and nothing is kept here, so how long the shaped file lives is
        // up to the flows.
        return std::move(*shaped);
    }
    // An empty list is recorded as the text shown in its place, in brackets, so a test can tell it
    // from a game entry.
    std::optional<std::size_t> ChooseGame(const std::vector<std::string>& entries,
                                          const std::string& noneFound) override {
        gamesListed = entries.empty() ? std::vector<std::string>{"(" + noneFound + ")"} : entries;
        return chosenGame;
    }
    void Close() override { log_.push_back("closed"); }

    std::string folderList;
    std::string gameFolder;
    bool playOnClick = true;
    bool english = true;
    bool russian = false;
    std::optional<ChantKind> kind;
    LoudnessSetting chantsWindowLoudness;
    bool shapes = false;
    std::function<void()> whileShaping = [] {};
    // An index into the entries listed, counted from 0; none means the list was closed without a
    // choice.
    std::optional<std::size_t> chosenGame;
    std::vector<std::string> gamesListed;
    std::string status;
    std::optional<std::string> hint;

private:
    Log& log_;
};

// The program's folder with the shipped language files, and a game.
struct Window {
    // The order of the members matters. Both fakes hold a reference to log, idDialog works on
    // idView, and flows uses nearly everything above it. Members are destroyed in reverse, so
    // flows goes first and the game's temporary folder last.
    test::GameFixture game;
    test::MessageRecorder messages;
    Log log;
    ClosingIdDialog idView{log};
    IdDialog idDialog{messages, idView};
    FakeMainWindow view{log};
    audio::PreviewPlayer player{std::make_unique<SilentOutput>()};
    std::vector<FoundGame> games;
    std::unique_ptr<MainWindowFlows> flows;

    explicit Window(const StartUpState& start = {}) {
        for (const char* language : {"english.lng", "russian.lng"}) {
            fs::copy_file(PathFromUtf8(std::string(STADIVOX_LANGUAGE_FOLDER) + "/" + language),
                          game.root / language);
        }
        // The fake dialog calls back through this pointer when shown, so it must be set before any
        // showing. It points into this object, as the lambda below does, so a Window has to stay
        // where it was built.
        idView.dialog = &idDialog;
        // The list of games is read when the flows ask for it, so a test may fill games after the
        // window has started.
        flows = std::make_unique<MainWindowFlows>(
            MainWindowServices{game.root.path(), player, messages, idDialog,
                               [this] { return games; }},
            view);
        flows->Start(start);
        // What the start itself logged is dropped, so each test's log begins with its own first
        // action.
        log.clear();
    }

    // The content is the same playable WAV whatever the name ends in, even .mp3. A second call
    // with the same name writes the file again and gives the same path, which lets an expected log
    // simply call it once more.
    std::string Source(const std::string& name) {
        return Utf8FromPath(game.root.Write(name, test::PlayableWav("abcd")));
    }
    std::vector<std::optional<TextKey>> Shown() const {
        std::vector<std::optional<TextKey>> keys;
        for (const Message& message : messages.shown) {
            keys.push_back(message.key);
        }
        return keys;
    }
};

// None is a path that does not exist, WithoutList a game whose list was removed, and Game one that
// is ready to take chants.
enum class Folder { None, WithoutList, Game };

// The batch's summary is made of several texts: it has no key of its own.
constexpr std::optional<TextKey> kSummary;

struct ActionCase {
    const char* name;
    Folder folder;
    std::function<void(Window&)> act;
    Log log;
    std::vector<std::optional<TextKey>> messages;
};

void PrintTo(const ActionCase& c, std::ostream* out) {
    *out << c.name;
}

class MainWindowAction : public testing::TestWithParam<ActionCase> {};

// The folder is put straight into the control after the start, so the row passes only if the flows
// read the control at the time of the action. The whole log is compared, so a window opened
// without need fails the row too.
TEST_P(MainWindowAction, OpensWhatItShouldAndSaysWhatItShould) {
    const ActionCase& c = GetParam();
    Window window;
    if (c.folder == Folder::WithoutList) {
        fs::remove(window.game.List());
    }
    window.view.gameFolder = c.folder == Folder::None
                                 ? Utf8FromPath(window.game.root / "no such folder")
                                 : Utf8FromPath(window.game.root / "game");
    c.act(window);
    EXPECT_EQ(window.log, c.log);
    EXPECT_EQ(window.Shown(), c.messages);
}

// The file need not exist: the fake dialog has no ID typed and closes without a confirm, so only
// the asking is tested.
void InstallChant(Window& window) {
    window.flows->InstallFile("chant.wav");
}

void DropOne(Window& window) {
    window.flows->Dropped({PathFromUtf8("chant.wav")});
}

// Used with no game folder only. The files are real, so the missing folder is the one thing that
// can stop the drop.
void DropTwo(Window& window) {
    window.flows->Dropped(
        {PathFromUtf8(window.Source("fm_pl_1.wav")), PathFromUtf8(window.Source("fm_pl_2.wav"))});
}

// Each name tells the kind and the ID, and the two kinds differ, so one answer to the kind
// question could not serve both.
void DropTwoNamed(Window& window) {
    window.flows->Dropped(
        {PathFromUtf8(window.Source("pl_1.wav")), PathFromUtf8(window.Source("tm_2.mp3"))});
}

// The names hold nothing but the IDs 1 and 2, so the kind has to come from the question, answered
// here in advance.
void DropTwoOfAKind(Window& window) {
    window.view.kind = ChantKind::Player;
    window.flows->Dropped(
        {PathFromUtf8(window.Source("1.wav")), PathFromUtf8(window.Source("2.wav"))});
}

void ShowChants(Window& window) {
    window.flows->ShowChants();
}

// Shaping is off by default, so the fake answers as cancelled and no ID dialog may follow.
void CutAndFadeCancelled(Window& window) {
    window.flows->CutAndFade(window.Source("chant.wav"));
}

// An empty log beside a message means the action was refused before the window was disabled. A
// missing list stops the chants window at once, but an install still opens the ID dialog. The kind
// question comes before the window is disabled, and a question left unanswered ends the drop
// without a box.
INSTANTIATE_TEST_SUITE_P(
    Actions, MainWindowAction,
    testing::Values(
        ActionCase{
            "InstallWithoutGame", Folder::None, InstallChant, {}, {TextKey::GameFolderMissing}},
        ActionCase{"Install",
                   Folder::Game,
                   InstallChant,
                   {"disabled", "id dialog for chant.wav", "enabled"},
                   {}},
        ActionCase{"InstallWithoutListStillAsks",
                   Folder::WithoutList,
                   InstallChant,
                   {"disabled", "id dialog for chant.wav", "enabled"},
                   {}},
        ActionCase{"DropOneWithoutGame", Folder::None, DropOne, {}, {TextKey::GameFolderMissing}},
        ActionCase{"DropTwoWithoutGame", Folder::None, DropTwo, {}, {TextKey::GameFolderMissing}},
        ActionCase{"DropTwoNoKindChosen",
                   Folder::Game,
                   [](Window& w) {
                       w.flows->Dropped(
                           {PathFromUtf8(w.Source("1.wav")), PathFromUtf8(w.Source("2.wav"))});
                   },
                   {"kind?"},
                   {}},
        ActionCase{"DropTwoNamedAsksNoKind",
                   Folder::Game,
                   DropTwoNamed,
                   {"disabled", "batch of 2", "enabled"},
                   {kSummary}},
        ActionCase{"DropTwoOfTheKindChosen",
                   Folder::Game,
                   DropTwoOfAKind,
                   {"kind?", "disabled", "batch of 2", "enabled"},
                   {kSummary}},
        ActionCase{
            "ChantsWithoutList", Folder::WithoutList, ShowChants, {}, {TextKey::ListMissing}},
        ActionCase{
            "Chants", Folder::Game, ShowChants, {"disabled", "chants window", "enabled"}, {}},
        ActionCase{"CutAndFadeCancelled",
                   Folder::Game,
                   CutAndFadeCancelled,
                   {"disabled", "cut and fade", "enabled"},
                   {}}),
    test::CaseName());

// The shaped file, not the one clicked, goes through the ID dialog, and it lives until the
// dialog has closed.
TEST(MainWindowFlows, CutAndFadeInstallsTheShapedFile) {
    Window window;
    window.view.gameFolder = Utf8FromPath(window.game.root / "game");
    window.view.shapes = true;
    const std::string source = window.Source("chant.wav");
    std::string asked;
    // Runs while the ID dialog is shown, the only time the shaped file's path can be read and its
    // existence checked.
    window.idView.during = [&] {
        asked = window.idDialog.source();
        EXPECT_TRUE(fs::exists(PathFromUtf8(asked)));
    };
    window.flows->CutAndFade(source);
    // Two pairs of disabled and enabled: the cut and the install are separate actions, and the
    // window is usable again between them.
    EXPECT_EQ(window.log, (Log{"disabled", "cut and fade", "enabled", "disabled",
                               "id dialog for " + asked, "enabled"}));
    EXPECT_NE(asked, source);
    EXPECT_FALSE(fs::exists(PathFromUtf8(asked))) << "the shaped file goes after the install";
}

// A close asked for during an action waits for its end, the player stopped then; a second
// action meanwhile starts nothing.
TEST(MainWindowFlows, ACloseDuringAnActionWaitsForItsEnd) {
    Window window;
    window.view.gameFolder = Utf8FromPath(window.game.root / "game");
    // A preview has to be running beforehand, or the checks that it goes on during the action and
    // stops with the close would show nothing.
    ASSERT_TRUE(window.player.Play(window.Source("playing.wav")));
    // The calls come from inside the first action. The log then shows the preview going on after
    // the close was asked for, nothing from the two further actions, and the close only after the
    // window is enabled again.
    window.idView.during = [&] {
        window.flows->RequestClose();
        window.log.push_back(window.player.IsPlaying() ? "still playing" : "stopped");
        window.flows->ShowChants();
        window.flows->InstallFile("second.wav");
        EXPECT_FALSE(window.flows->OffersFileMenu());
    };
    window.flows->InstallFile("chant.wav");
    EXPECT_EQ(window.log,
              (Log{"disabled", "id dialog for chant.wav", "still playing", "enabled", "closed"}));
    EXPECT_FALSE(window.player.IsPlaying());
    EXPECT_TRUE(window.messages.shown.empty());
}

// Closed during cut and fade, the window installs nothing after it.
TEST(MainWindowFlows, AShapedFileOfAClosedWindowIsNotInstalled) {
    Window window;
    window.view.gameFolder = Utf8FromPath(window.game.root / "game");
    window.view.shapes = true;
    // The shaping still succeeds after the close was asked for, so the flows do get a file. The
    // expected log ends with the close and has no second disabled pair, so that file never reaches
    // the ID dialog.
    window.view.whileShaping = [&] { window.flows->RequestClose(); };
    window.flows->CutAndFade(window.Source("chant.wav"));
    EXPECT_EQ(window.log, (Log{"disabled", "cut and fade", "enabled", "closed"}));
}

// What is saved at the end: the controls as they are, the loudness the chants window set; once
// the window has closed, what it closed with.
TEST(MainWindowFlows, TheSettingsAtTheEndAreThoseTheWindowClosedWith) {
    Window window;
    window.view.gameFolder = Utf8FromPath(window.game.root / "game");
    window.view.chantsWindowLoudness = LoudnessSetting{LoudnessMode::Lufs, -20.5};
    // The fake window writes -20.5 LUFS into the setting passed to it; no other step of this test
    // sets the loudness.
    window.flows->ShowChants();
    window.view.playOnClick = false;
    // No action is running, so the close happens at once and fixes the state: the play-on-click
    // change made just before counts, the two changes made after it do not.
    window.flows->RequestClose();
    window.view.gameFolder = "changed after the close";
    window.view.russian = true;
    const Settings end = window.flows->EndState();
    EXPECT_EQ(end.gameFolder, Utf8FromPath(window.game.root / "game"));
    EXPECT_EQ(end.savedFolder, window.view.folderList);
    EXPECT_FALSE(end.playOnClick);
    EXPECT_TRUE(end.english);
    EXPECT_FALSE(end.russian);
    EXPECT_EQ(end.loudness, (LoudnessSetting{LoudnessMode::Lufs, -20.5}));
}

// The start-up state fills the controls; the language it names is loaded for the window and
// the ID dialog, and a switch loads a language only when it turns checked.
TEST(MainWindowFlows, StartsInTheSavedStateAndLanguage) {
    StartUpState start;
    test::TempFolder saved;
    start.savedFolder = Utf8FromPath(saved.path());
    start.gameFolder = "/games/fm";
    start.playOnClick = false;
    start.english = false;
    start.russian = true;
    // No control of the main window shows the loudness, so it can only be checked by reading it
    // back from the end state.
    start.loudness = LoudnessSetting{LoudnessMode::Game, -16.0};
    Window window(start);
    EXPECT_EQ(window.view.folderList, Utf8FromPath(saved.path()));
    EXPECT_EQ(window.view.gameFolder, "/games/fm");
    EXPECT_FALSE(window.view.playOnClick);
    EXPECT_TRUE(window.view.russian);
    EXPECT_EQ(window.flows->texts()[TextKey::Player], "Игрок");
    EXPECT_EQ(window.idDialog.texts()[TextKey::Player], "Игрок");
    EXPECT_EQ(window.flows->EndState().loudness, start.loudness);

    window.flows->LanguageSwitched();
    EXPECT_EQ(window.log, Log{}) << "the checked switch was clicked again";
    // Sets the fake's switches only; the language is loaded by the next call, which finds English
    // checked where Russian was loaded.
    window.view.CheckLanguages(true, false);
    window.flows->LanguageSwitched();
    EXPECT_EQ(window.log, Log{"texts Player"});
    EXPECT_EQ(window.idView.install, "Install the chant!");
    // With Russian already off, this leaves neither switch checked, and the log must still hold
    // just the one entry from before.
    window.view.english = false;
    window.flows->LanguageSwitched();
    EXPECT_EQ(window.log, Log{"texts Player"}) << "neither switch checked loads nothing";
}

// A saved folder that no longer exists leaves the list in the program's current folder.
TEST(MainWindowFlows, AGoneSavedFolderFallsBackToTheCurrentOne) {
    StartUpState start;
    test::TempFolder saved;
    start.savedFolder = Utf8FromPath(saved / "gone");
    // A current folder that exists, whatever the tests before this one left, and afterwards the
    // one it was (the folder list's own tests start from it).
    std::error_code error;
    const fs::path before = fs::current_path(error);
    fs::current_path(saved.path());
    // The window must be built after the current folder was changed, since the fallback happens in
    // its start.
    Window window(start);
    // The system is asked for the folder instead of using the temporary path, because the two may
    // spell the same place differently, for example through a symbolic link.
    EXPECT_EQ(window.view.folderList, Utf8FromPath(fs::current_path(error)));
    // The current folder belongs to the whole process, so it is put back before the temporary one
    // is removed. If the earlier folder could not be read, the path is empty and the system's
    // temporary folder is used instead.
    fs::current_path(before.empty() ? fs::temp_directory_path() : before, error);
}

// The preview follows the play-on-click switch; the credit starts on the first showing only.
TEST(MainWindowFlows, PreviewsOnClickOnlyWhileTheSwitchIsOn) {
    Window window;
    const std::string file = window.Source("chant.wav");
    window.flows->FileClicked(file);
    EXPECT_TRUE(window.player.IsPlaying());
    window.view.playOnClick = false;
    // Turning the switch off must also stop the sound already playing, which would otherwise go on
    // for ever with this output.
    window.flows->PlayOnClickSwitched();
    EXPECT_FALSE(window.player.IsPlaying());
    window.flows->FileClicked(file);
    EXPECT_FALSE(window.player.IsPlaying());
    window.flows->Shown();
    window.flows->Shown();
    // Two showings give one credit entry, and the clicks before them opened nothing.
    EXPECT_EQ(window.log, Log{"credit"});
}

// The games found are listed with where they were found; the one chosen fills the game folder.
TEST(MainWindowFlows, TheGameChosenFromTheListFillsTheGameFolder) {
    Window window;
    // With no choice made, the folder typed before must stay as it is.
    window.view.gameFolder = "before";
    window.flows->ChooseFoundGame();
    EXPECT_EQ(window.view.gamesListed, std::vector<std::string>{"(No game found)"});
    EXPECT_EQ(window.view.gameFolder, "before");

    window.games = {FoundGame{"/a/fm", GameSource::Wine, GameEdition::Full},
                    FoundGame{"/b/fm", GameSource::Steam, GameEdition::Demo}};
    // Index 1 is the second entry, the Steam demo, so the folder must become /b/fm and not the
    // first one found.
    window.view.chosenGame = 1;
    window.flows->ChooseFoundGame();
    EXPECT_EQ(window.view.gamesListed,
              (std::vector<std::string>{"/a/fm  (wine, full)", "/b/fm  (steam, demo)"}));
    EXPECT_EQ(window.view.gameFolder, "/b/fm");
}

// Each install and drop leaves its outcome on the status line.
TEST(MainWindowFlows, TheStatusLineSaysWhatTheLastActionDid) {
    Window window;
    window.view.gameFolder = Utf8FromPath(window.game.root / "game");
    window.idView.typed = "9";
    window.flows->InstallFile(window.Source("chant.wav"));
    EXPECT_EQ(window.view.status, "Installed player 9");
    // The same ID again: the first install left a chant for player 9, so this one replaces it and
    // the status has to say so.
    window.flows->InstallFile(window.Source("chant.wav"));
    EXPECT_EQ(window.view.status,
              "Installed player 9 (replaced the chant before; Undo in the chants window takes it "
              "back)");
    // Checked before the drop below, because a batch shows a summary box.
    EXPECT_TRUE(window.messages.shown.empty()) << "the ID dialog closes without a box";
    DropTwoNamed(window);
    // The dropped IDs are 1 and 2, so neither meets the chant of player 9 and nothing counts as
    // replaced.
    EXPECT_EQ(window.view.status, "2 installed, 0 replaced, 0 skipped");
}

// A target set once is told wherever it applies, and turned off in the ID dialog it stays off.
TEST(MainWindowFlows, ALoudnessTargetIsToldAndCanBeTurnedOff) {
    StartUpState start;
    start.loudness = LoudnessSetting{LoudnessMode::Lufs, -16.0};
    Window window(start);
    window.view.gameFolder = Utf8FromPath(window.game.root / "game");
    DropTwoNamed(window);
    const std::string told = "Levelled to -16.0 LUFS on the way in";
    ASSERT_EQ(window.messages.shown.size(), 1u);
    // The same line ends both the summary box and the status, after a line break in the first and
    // a semicolon in the second.
    EXPECT_TRUE(window.messages.shown[0].text.ends_with("\n" + told))
        << window.messages.shown[0].text;
    EXPECT_TRUE(window.view.status.ends_with("; " + told)) << window.view.status;

    window.log.clear();
    window.idView.typed = "9";
    window.idView.keepLevelling = false;
    window.flows->InstallFile(window.Source("chant.wav"));
    // The levelling line comes before the dialog's own entry, so it is already set when the dialog
    // appears.
    EXPECT_EQ(window.log,
              (Log{"disabled", told, "id dialog for " + window.Source("chant.wav"), "enabled"}));
    EXPECT_EQ(window.flows->EndState().loudness.mode, LoudnessMode::Off);
    window.log.clear();
    window.flows->InstallFile(window.Source("chant.wav"));
    EXPECT_EQ(window.log.size(), 3u) << "no levelling told once it is off";
}

// With no game found, the fallback folder stays with a hint that names the games button; a
// game chosen there takes the hint away.
TEST(MainWindowFlows, NoGameFoundIsHintedBesideTheFallback) {
    StartUpState start;
    start.gameFolder = "/";
    start.gameFolderIsLastResort = true;
    Window window(start);
    EXPECT_EQ(window.view.gameFolder, "/");
    EXPECT_EQ(window.view.hint, "No game found: look again with Games found...");
    // The switches are set directly, as a click would leave them, and the hint must then be made
    // anew in Russian with the button's name in that language.
    window.view.russian = true;
    window.view.english = false;
    window.flows->LanguageSwitched();
    EXPECT_EQ(window.view.hint, "Игра не найдена: поищите снова кнопкой " +
                                    window.flows->texts()[TextKey::GamesFound]);
    // Choosing index 0 replaces the fallback folder with a real find, so the hint has nothing left
    // to say.
    window.games = {FoundGame{"/a/fm", GameSource::Wine, GameEdition::Full}};
    window.view.chosenGame = 0;
    window.flows->ChooseFoundGame();
    EXPECT_EQ(window.view.hint, std::nullopt);

    Window found;
    EXPECT_EQ(found.view.hint, std::nullopt) << "a game folder from the settings or the keys";
}

}  // namespace
}  // namespace stadivox
