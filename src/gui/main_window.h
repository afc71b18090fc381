#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/language_texts.h"
#include "app/main_window_flows.h"
#include "app/message.h"
#include "app/start_up.h"
#include "audio/preview_player.h"
#include "core/settings.h"
#include "gui/chant_id_dialog.h"
#include "gui/drive_combo.h"
#include "gui/file_list.h"
#include "gui/folder_dialog.h"
#include "gui/folder_edit.h"
#include "gui/folder_list.h"
#include "gui/questions.h"
#include "gui/window_font.h"

namespace Ui {
class MainWindow;
}

namespace stadivox::qt {

// What the main window needs from its surroundings; the program passes the real ones, tests
// their own folder and answers to dialogs.
struct MainWindowEnvironment {
    fs::path programFolder;
    MessageService& messages;
    FolderDialog& folderDialog;
    Questions& questions;
    // The credit label's source of chance; empty for a random one.
    std::function<int(int)> random;
};

// The main window's controls, their layout and their binding to the main window's flows
// (MainWindowFlows), with the ID dialog it installs through. Files dropped from a file manager
// reach the flows once the drop has been answered.
class MainWindow final : public QWidget, private MainWindowView {
    Q_OBJECT
public:
    static const char* const kCaption;
    static const char* const kCredit;

    MainWindow(MainWindowEnvironment environment, const StartUpState& start,
               audio::PreviewPlayer& player);
    ~MainWindow() override;

    const LanguageTexts& texts() const { return flows_->texts(); }
    ChantIdDialog& idDialog() { return idDialog_; }
    // What is saved when the program ends.
    Settings EndState() const { return flows_->EndState(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RefreshDrives() override;
    void ShowDriveOf(const std::string& folder) override;
    bool MoveFolderList(const fs::path& folder) override;
    std::string FolderListFolder() const override;
    void ReadFileList(const std::string& folder) override;
    std::string GameFolderText() const override;
    void ShowGameFolder(const std::string& folder) override;
    bool PlayOnClick() const override;
    void CheckPlayOnClick(bool checked) override;
    bool EnglishChecked() const override;
    bool RussianChecked() const override;
    void CheckLanguages(bool english, bool russian) override;
    void ShowTexts(const LanguageTexts& texts) override;
    void StartCredit() override;
    void ShowStatus(const std::string& status) override;
    void ShowNoGameHint(const std::optional<std::string>& hint) override;
    void RunDisabled(const std::function<void()>& action) override;
    std::optional<ChantKind> ChooseKind(const LanguageTexts& texts) override;
    std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game,
                                                         const BatchPlan& plan,
                                                         const LanguageTexts& texts) override;
    void ShowChantsWindow(const GameFolder& game, LoudnessSetting& loudness) override;
    std::optional<audio::ShapedSource> ShapeFile(const std::string& source) override;
    std::optional<std::size_t> ChooseGame(const std::vector<std::string>& entries,
                                          const std::string& noneFound) override;
    void Close() override;

    // A file's menu, and its one action: cut and fade.
    void ShowFileMenu(const std::string& source, const QPoint& at);

    std::unique_ptr<Ui::MainWindow> ui_;
    MainWindowEnvironment environment_;
    audio::PreviewPlayer& player_;
    ChantIdDialog idDialog_;
    std::unique_ptr<MainWindowFlows> flows_;
    // Set once the flows have let the window close.
    bool closing_ = false;
    bool inCloseEvent_ = false;
};

}  // namespace stadivox::qt
