#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/preview_player.h"
#include "core/game_folder.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "core/settings.h"
#include "app/start_up.h"
#include "app/typing_animation.h"
#include "win32/drive_combo.h"
#include "win32/file_list.h"
#include "win32/folder_dialog.h"
#include "win32/folder_edit.h"
#include "win32/folder_list.h"
#include "win32/shell_icons.h"
#include "win32/typing_label.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

class ChantIdDialog;
class ChantShapingWindow;
class ChantsWindow;

// What the main window needs from its surroundings; the program passes the real ones, tests
// their own folder and answers to dialogs.
struct MainWindowEnvironment {
    fs::path programFolder;
    MessageService* messages = nullptr;
    FolderDialog* folderDialog = nullptr;
    // The credit label's source of chance; empty for a random one.
    TypingAnimation::Random random;
};

// The main window: the browsing controls, the game folder, the play-on-click switch and the
// language switch. A click on a file previews it; a double click asks for the ID and installs
// the file as a chant. The chants button shows what the game holds. Files dropped on it from a
// file manager install too: one through the ID dialog, several as a batch. Closing it ends the
// program's message loop.
class MainWindow {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxMainWindow";

    MainWindow(MainWindowEnvironment environment, const StartUpState& start,
               audio::PreviewPlayer& player);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    HWND hwnd() const { return window_; }
    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    void SetIdDialog(ChantIdDialog* dialog) { idDialog_ = dialog; }

    // Shows the window for the first time; the credit label starts typing.
    void Show(int showCommand);

    const LanguageTexts& texts() const { return texts_; }
    // What is saved when the program ends: the controls' states, or, once the window has been
    // closed, the states it was closed with.
    Settings EndState() const;
    // An action (a double click's, from the sounds folder to the dialog's end; a dropped batch;
    // the chants window) is under way.
    bool IsActionRunning() const { return actionRunning_; }
    // The open chants window, or null.
    ChantsWindow* chantsWindow() const { return chantsWindow_; }
    // The open cut and fade window, or null.
    ChantShapingWindow* shapingWindow() const { return shapingWindow_; }

    FolderList& folderList() { return *folderList_; }
    FileList& fileList() { return *fileList_; }
    DriveCombo& driveCombo() { return *driveCombo_; }
    FolderEdit& gameFolderEdit() { return *gameFolderEdit_; }
    TypingLabel& creditLabel() { return *creditLabel_; }

    // Told after every change of language, with the new texts.
    std::function<void(const LanguageTexts&)> onLanguageChanged;
    // Told when Windows ends the session: the process ends right after.
    std::function<void()> onSessionEnding;

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void Layout();
    void FitGameFolderLabel();
    // The drive selector with its dropped list, at the window's DPI.
    RECT DriveComboBounds() const;
    void ApplyStartUpState(const StartUpState& start);
    void MoveToSavedFolder(const std::string& folder);
    void LanguageSwitchClicked();
    void LoadLanguage(bool russian);
    void PreviewSelectedFile();
    // Runs an action with the window disabled; a close request meanwhile waits for its end.
    void RunAction(const std::function<void()>& action);
    // Makes the window active again with the keyboard in `focused`, if that is still one of its
    // controls, else in the file list.
    void ReturnKeyboard(HWND focused);
    // The game folder's sounds folder made ready, or empty (after saying why) when it cannot be
    // or an action is under way.
    std::optional<GameFolder> PreparedGame();
    void AskForIdAndInstall(const std::string& source);
    void InstallDropped(const std::vector<fs::path>& files);
    void ShowChants();
    // A file's menu, and its one action: the cut and fade window for the file, whose shaped
    // file then goes through the ID dialog like any other.
    void ShowFileMenu(const std::string& source, POINT at);
    void CutAndFade(const std::string& source);
    // Lists every game found under the games button; the one chosen fills the game folder.
    void ChooseFoundGame();
    void FilesDropped(HDROP drop);
    void InstallDroppedFiles();
    void Close();
    void OnCommand(int id, int code);
    LRESULT ColourControl(HDC dc, HWND control);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked);

    MainWindowEnvironment environment_;
    audio::PreviewPlayer& player_;
    HWND window_ = nullptr;
    UINT dpi_;
    HBRUSH background_;
    std::unique_ptr<WindowFonts> fonts_;
    ShellIcons icons_;
    std::unique_ptr<DriveCombo> driveCombo_;
    std::unique_ptr<FolderList> folderList_;
    std::unique_ptr<FileList> fileList_;
    std::unique_ptr<FolderEdit> gameFolderEdit_;
    std::unique_ptr<TypingLabel> creditLabel_;
    ChantIdDialog* idDialog_ = nullptr;
    ChantsWindow* chantsWindow_ = nullptr;
    ChantShapingWindow* shapingWindow_ = nullptr;
    // Dropped, waiting to be installed once the drop has been answered.
    std::vector<fs::path> droppedFiles_;
    LanguageTexts texts_;
    // The loudness target: changed in the installed chants window, used by the ID dialog.
    LoudnessSetting loudness_;
    // The language switch that was checked when the language was last loaded: a click on the
    // checked switch loads nothing.
    enum class Language { None, English, Russian } checkedLanguage_ = Language::English;
    std::optional<Settings> closedState_;
    bool actionRunning_ = false;
    bool closeAfterAction_ = false;
    bool shown_ = false;
};

}  // namespace stadivox::win32
