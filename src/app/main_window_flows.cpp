/*
 * Turns the main window's events into calls on the view, the preview player, the dialogs and the
 * installer. Work that opens a window over the main one goes through RunAction, whose flag turns
 * away a second action and postpones a close. Both install routes first get a prepared game folder
 * from PreparedGame, which also refuses while an action runs. The loudness setting is shared: the
 * ID dialog and the chants window can change it, and the next install uses it. Closing stores the
 * controls' states once, and EndState answers from that copy afterwards.
 */
#include "app/main_window_flows.h"

#include "app/chant_texts.h"
#include "app/drives.h"
#include "app/dropped_batch.h"
#include "app/folder_listing.h"
#include "app/game_menu.h"
#include "app/install_feedback.h"

namespace stadivox {

void MainWindowFlows::Start(const StartUpState& start) {
    view_.RefreshDrives();
    view_.MoveFolderList(StartingFolder());
    // The folder list must already stand in the starting folder here, because MoveToSavedFolder
    // compares the saved folder with the list's current one.
    if (start.savedFolder) {
        MoveToSavedFolder(*start.savedFolder);
        view_.CheckPlayOnClick(start.playOnClick);
        view_.CheckLanguages(start.EnglishStaysChecked(), start.russian);
    }
    view_.ShowGameFolder(start.gameFolder);
    if (start.gameFolderIsLastResort) {
        lastResortFolder_ = start.gameFolder;
    }
    loudness_ = start.loudness;
    // Taken from the switches, not from the texts loaded below: with neither switch checked it is
    // None, so the first one the user checks loads its language.
    loadedLanguage_ = CheckedLanguage();
    // Comes last because loading ends in ShowNoGameHint, which compares the game folder shown
    // above with lastResortFolder_.
    LoadLanguage(start.UsesRussianTexts());
}

void MainWindowFlows::ShowNoGameHint() {
    if (lastResortFolder_ && view_.GameFolderText() == *lastResortFolder_) {
        view_.ShowNoGameHint(
            Filled(texts_[TextKey::NoGameHint], {{"%BUTTON%", texts_[TextKey::GamesFound]}}));
    } else {
        // Forgetting the folder makes this final: once another folder has been seen here, the hint
        // stays away even if the first one is typed in again.
        lastResortFolder_.reset();
        view_.ShowNoGameHint(std::nullopt);
    }
}

void MainWindowFlows::MoveToSavedFolder(const std::string& folder) {
    if (!SavedFolderMovesList(folder, view_.FolderListFolder())) {
        return;
    }
    if (!view_.MoveFolderList(PathFromUtf8(folder))) {
        std::error_code error;
        // The error_code overload does not throw; if this move fails too, the list stays where it
        // was.
        view_.MoveFolderList(fs::current_path(error));
    }
}

void MainWindowFlows::Shown() {
    if (!shown_) {
        shown_ = true;
        view_.StartCredit();
    }
}

Settings MainWindowFlows::EndState() const {
    if (endState_) {
        return *endState_;
    }
    Settings settings;
    settings.savedFolder = view_.FolderListFolder();
    settings.gameFolder = view_.GameFolderText();
    settings.playOnClick = view_.PlayOnClick();
    settings.english = view_.EnglishChecked();
    settings.russian = view_.RussianChecked();
    settings.loudness = loudness_;
    return settings;
}

void MainWindowFlows::FolderChanged(const std::string& folder) {
    view_.ReadFileList(folder);
    view_.ShowDriveOf(folder);
}

void MainWindowFlows::DriveChosen(const std::string& root) {
    view_.MoveFolderList(PathFromUtf8(FolderOfDrive(root)));
}

void MainWindowFlows::FileClicked(const std::string& file) {
    if (view_.PlayOnClick()) {
        services_.player.Play(file);
    }
}

void MainWindowFlows::PlayOnClickSwitched() {
    if (!view_.PlayOnClick()) {
        services_.player.Stop();
    }
}

MainWindowFlows::Language MainWindowFlows::CheckedLanguage() const {
    return view_.EnglishChecked()   ? Language::English
           : view_.RussianChecked() ? Language::Russian
                                    : Language::None;
}

void MainWindowFlows::LanguageSwitched() {
    const Language now = CheckedLanguage();
    // Unchecking a switch gives None and leaves loadedLanguage_ alone, so unchecking English and
    // checking it again reloads nothing.
    if (now == loadedLanguage_ || now == Language::None) {
        return;
    }
    loadedLanguage_ = now;
    LoadLanguage(now == Language::Russian);
}

void MainWindowFlows::LoadLanguage(bool russian) {
    texts_ = LoadLanguageTexts(LanguageFilePath(services_.programFolder, russian));
    view_.ShowTexts(texts_);
    services_.idDialog.SetTexts(texts_);
    ShowNoGameHint();
}

void MainWindowFlows::RunAction(const std::function<void()>& action) {
    if (actionRunning_) {
        return;
    }
    actionRunning_ = true;
    view_.RunDisabled(action);
    // Cleared before the postponed close is carried out; otherwise RequestClose would only
    // postpone it again.
    actionRunning_ = false;
    if (closeAfterAction_) {
        closeAfterAction_ = false;
        RequestClose();
    }
}

std::optional<GameFolder> MainWindowFlows::PreparedGame() {
    // Checked before the folder is touched, so a drop during an action neither prepares anything
    // nor opens a message box.
    if (actionRunning_) {
        return std::nullopt;
    }
    auto game = PrepareSoundsFolder(view_.GameFolderText());
    if (!game) {
        services_.messages.Show(MessageFor(game.error(), texts_));
        return std::nullopt;
    }
    return *std::move(game);
}

void MainWindowFlows::InstallFile(const std::string& source) {
    const auto game = PreparedGame();
    if (!game) {
        return;
    }
    RunAction([&] {
        IdDialogOutcome outcome = services_.idDialog.AskAndInstall(source, *game, loudness_);
        // Kept even when the dialog reports no status, so a changed target carries over to the
        // next install.
        loudness_ = outcome.loudness;
        if (outcome.status) {
            view_.ShowStatus(*outcome.status);
        }
    });
}

void MainWindowFlows::Dropped(const std::vector<fs::path>& files) {
    if (files.size() == 1) {
        InstallFile(Utf8FromPath(files.front()));
    } else if (!files.empty()) {
        InstallBatch(files);
    }
}

void MainWindowFlows::InstallBatch(const std::vector<fs::path>& files) {
    const auto game = PreparedGame();
    if (!game) {
        return;
    }
    const auto outcome = InstallDroppedBatch(
        files, loudness_, texts_,
        {[this] { return view_.ChooseKind(texts_); },
         [&](const BatchPlan& plan) {
             std::expected<BatchResult, std::string> result;
             // Only the installation runs as an action; the question about the kind is asked
             // outside it.
             RunAction([&] { result = view_.InstallBatch(*game, plan, texts_); });
             return result;
         }});
    if (outcome.status) {
        view_.ShowStatus(*outcome.status);
    }
    if (outcome.summary) {
        services_.messages.Show(*outcome.summary);
    }
}

void MainWindowFlows::ShowChants() {
    if (actionRunning_) {
        return;
    }
    // Uses the folder as it is, without PreparedGame: looking at the chants needs the list file,
    // not a sounds folder made ready.
    const GameFolder game(view_.GameFolderText());
    if (!game.HasMatchSoundsList()) {
        services_.messages.Show(
            TextMessage(texts_, TextKey::ListMissing, MessageIcon::Information));
        return;
    }
    RunAction([&] { view_.ShowChantsWindow(game, loudness_); });
}

void MainWindowFlows::CutAndFade(const std::string& source) {
    // The shaped file is the installer's source: it lives until the installation has ended.
    std::optional<audio::ShapedSource> shaped;
    RunAction([&] {
        if (auto taken = view_.ShapeFile(source)) {
            shaped.emplace(std::move(*taken));
        }
    });
    // Installing waits until the first action has ended, since PreparedGame would refuse inside
    // it. A close requested while shaping has been carried out by now and has set endState_, so
    // nothing is installed then.
    if (shaped && !endState_) {
        InstallFile(shaped->path());
    }
}

void MainWindowFlows::ChooseFoundGame() {
    const std::vector<FoundGame> games = services_.findGames();
    std::vector<std::string> entries;
    for (const FoundGame& game : games) {
        entries.push_back(GameMenuText(game));
    }
    const auto chosen = view_.ChooseGame(entries, texts_[TextKey::NoGameFound]);
    // The index fits `games` because the entries were built from it in the same order.
    if (chosen && *chosen < games.size()) {
        view_.ShowGameFolder(games[*chosen].folder);
        ShowNoGameHint();
    }
}

void MainWindowFlows::RequestClose() {
    if (actionRunning_) {
        closeAfterAction_ = true;
        return;
    }
    // The controls are read before Close takes the window away.
    KeepEndState();
    services_.player.Stop();
    view_.Close();
}

void MainWindowFlows::KeepEndState() {
    // The first call wins, so a later one cannot replace the states the window closed with.
    if (!endState_) {
        endState_ = EndState();
    }
}

}  // namespace stadivox
