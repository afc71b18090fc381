#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/id_dialog.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "app/start_up.h"
#include "audio/preview_player.h"
#include "audio/shaped_source.h"
#include "core/chant.h"
#include "core/file_system.h"
#include "core/game_folder.h"
#include "core/game_locations.h"
#include "core/install_many.h"
#include "core/settings.h"

namespace stadivox {

// What the main window's flows need of the shell's window, its controls and the windows it
// opens over itself.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // The browsing controls: the drive selector, the folder list and the file list.
    virtual void RefreshDrives() = 0;
    virtual void ShowDriveOf(const std::string& folder) = 0;
    // False when the folder cannot be listed; the list stays where it was.
    virtual bool MoveFolderList(const fs::path& folder) = 0;
    virtual std::string FolderListFolder() const = 0;
    virtual void ReadFileList(const std::string& folder) = 0;

    virtual std::string GameFolderText() const = 0;
    virtual void ShowGameFolder(const std::string& folder) = 0;
    virtual bool PlayOnClick() const = 0;
    virtual void CheckPlayOnClick(bool checked) = 0;
    virtual bool EnglishChecked() const = 0;
    virtual bool RussianChecked() const = 0;
    // The language switches are one group: with both asked for, Russian stays checked.
    virtual void CheckLanguages(bool english, bool russian) = 0;
    // The labels and buttons in the language just loaded.
    virtual void ShowTexts(const LanguageTexts& texts) = 0;
    virtual void StartCredit() = 0;
    // The status line under the controls: what the last install or drop came to.
    virtual void ShowStatus(const std::string& status) = 0;
    // The hint beside the game folder that it holds no game found (`hint`), or none.
    virtual void ShowNoGameHint(const std::optional<std::string>& hint) = 0;

    // Runs `action` with the window disabled; then the window is the active one again, with the
    // keyboard in the control that had it.
    virtual void RunDisabled(const std::function<void()>& action) = 0;
    // Which kind a bare ID of a dropped batch is; none when the player cancels.
    virtual std::optional<ChantKind> ChooseKind(const LanguageTexts& texts) = 0;
    // Installs the batch with its progress window over the main window.
    virtual std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts) = 0;
    // The Installed chants window over the main window, until it closes; it may change the
    // loudness setting.
    virtual void ShowChantsWindow(const GameFolder& game, LoudnessSetting& loudness) = 0;
    // The cut and fade window for `source`, until it closes; the shaped file when the player
    // took one.
    virtual std::optional<audio::ShapedSource> ShapeFile(const std::string& source) = 0;
    // The list of the games found, under the games button (`noneFound`, disabled, when there
    // is none); the index of the entry chosen.
    virtual std::optional<std::size_t> ChooseGame(const std::vector<std::string>& entries,
                                                  const std::string& noneFound) = 0;
    // Takes the window away for good: the program ends.
    virtual void Close() = 0;
};

// What the main window's flows work with besides the window.
struct MainWindowServices {
    fs::path programFolder;
    audio::PreviewPlayer& player;
    MessageService& messages;
    IdDialog& idDialog;
    // The games the games button lists.
    std::function<std::vector<FoundGame>()> findGames = FindInstalledGames;
};

// The main window's state and flows, the same in every shell: the browsing controls working
// together, the preview on click, the language, installing a file through the ID dialog (a
// double click, a drop of one file, a shaped file from cut and fade), a drop of several files
// as one batch, the Installed chants window, the games found, and what is saved at the end.
// Every action (from the sounds folder to the end of its window) belongs to one game folder:
// the window is disabled meanwhile, no second action starts, and a close request waits for the
// action's end.
class MainWindowFlows {
public:
    MainWindowFlows(MainWindowServices services, MainWindowView& view)
        : services_(std::move(services)), view_(view) {}
    MainWindowFlows(const MainWindowFlows&) = delete;
    MainWindowFlows& operator=(const MainWindowFlows&) = delete;

    // The controls as the program starts: the drives, the starting folder, then the start-up
    // state and its language.
    void Start(const StartUpState& start);
    // Each showing of the window; the first starts the credit label.
    void Shown();

    const LanguageTexts& texts() const { return texts_; }
    bool ActionRunning() const { return actionRunning_; }
    // What is saved when the program ends: the controls' states, or, once the window has
    // closed, the states it closed with.
    Settings EndState() const;

    void FolderChanged(const std::string& folder);
    void DriveChosen(const std::string& root);
    void FileClicked(const std::string& file);
    void PlayOnClickSwitched();
    // After a click on either language switch: only a switch that turns checked loads its
    // language.
    void LanguageSwitched();

    // `source` as stored on disk (UTF-8) through the ID dialog into the game folder.
    void InstallFile(const std::string& source);
    // One file goes through the ID dialog, several as one batch.
    void Dropped(const std::vector<fs::path>& files);
    void ShowChants();
    // Whether a file's menu may open now.
    bool OffersFileMenu() const { return !actionRunning_; }
    // The cut and fade window for `source`; its shaped file then goes through the ID dialog.
    void CutAndFade(const std::string& source);
    // The game chosen from the list fills the game folder.
    void ChooseFoundGame();

    // Every close request comes here. During an action the window closes once it has ended.
    void RequestClose();
    // The window goes without a close request: what it ends with is kept.
    void KeepEndState();

private:
    void LoadLanguage(bool russian);
    void MoveToSavedFolder(const std::string& folder);
    void RunAction(const std::function<void()>& action);
    // The game folder's sounds folder made ready; empty (after saying why) when it cannot be or
    // an action is under way.
    std::optional<GameFolder> PreparedGame();
    void InstallBatch(const std::vector<fs::path>& files);
    // The hint while the game folder is still the last resort the program showed at start.
    void ShowNoGameHint();

    enum class Language { None, English, Russian };
    Language CheckedLanguage() const;

    MainWindowServices services_;
    MainWindowView& view_;
    LanguageTexts texts_;
    // The loudness target: changed in the Installed chants window, used by the ID dialog.
    LoudnessSetting loudness_;
    Language loadedLanguage_ = Language::English;
    // The game folder shown at start when no game was found, the hint's subject.
    std::optional<std::string> lastResortFolder_;
    std::optional<Settings> endState_;
    bool actionRunning_ = false;
    bool closeAfterAction_ = false;
    bool shown_ = false;
};

}  // namespace stadivox
