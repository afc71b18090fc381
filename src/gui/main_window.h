#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/language_texts.h"
#include "app/message.h"
#include "app/start_up.h"
#include "audio/preview_player.h"
#include "core/settings.h"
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

class ChantIdDialog;

// What the main window needs from its surroundings; the program passes the real ones, tests
// their own folder and answers to dialogs.
struct MainWindowEnvironment {
    fs::path programFolder;
    MessageService* messages = nullptr;
    FolderDialog* folderDialog = nullptr;
    Questions* questions = nullptr;
    // The credit label's source of chance; empty for a random one.
    std::function<int(int)> random;
};

// The main window: the browsing controls, the game folder, the play-on-click switch and the
// language switch. A click on a file previews it; a double click asks for the ID and installs
// the file as a chant. The chants button shows what the game holds. Files dropped from a file
// manager install too: one through the ID dialog, several as a batch.
class MainWindow final : public QWidget {
    Q_OBJECT
public:
    static const char* const kCaption;
    static const char* const kCredit;

    MainWindow(MainWindowEnvironment environment, const StartUpState& start,
               audio::PreviewPlayer& player);
    ~MainWindow() override;

    void SetIdDialog(ChantIdDialog* dialog) { idDialog_ = dialog; }

    const LanguageTexts& texts() const { return texts_; }
    // What is saved when the program ends.
    Settings EndState() const;

signals:
    void languageChanged(const LanguageTexts& texts);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyStartUpState(const StartUpState& start);
    void MoveToSavedFolder(const std::string& folder);
    void LoadLanguage(bool russian);
    void PreviewSelectedFile();
    void AskForIdAndInstall(const std::string& source);
    // Runs an action with the window disabled; then the keyboard goes back where it was.
    void RunAction(const std::function<void()>& action);
    void InstallDropped(const std::vector<fs::path>& files);
    void ShowChants();
    // A file's menu, and its one action: the cut and fade window for the file, whose shaped
    // file then goes through the ID dialog like any other.
    void ShowFileMenu(const std::string& source, const QPoint& at);
    void CutAndFade(const std::string& source);
    // Lists every game found under the games button; the one chosen fills the game folder.
    void ChooseFoundGame();

    std::unique_ptr<Ui::MainWindow> ui_;
    MainWindowEnvironment environment_;
    audio::PreviewPlayer& player_;
    ChantIdDialog* idDialog_ = nullptr;
    LanguageTexts texts_;
    // The loudness target: changed in the installed chants window, used by the ID dialog.
    LoudnessSetting loudness_;
    bool shown_ = false;
};

}  // namespace stadivox::qt
