#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "app/main_window_flows.h"
#include "app/message.h"
#include "app/start_up.h"
#include "app/typing_animation.h"
#include "audio/preview_player.h"
#include "core/game_folder.h"
#include "core/settings.h"
#include "win32/chant_id_dialog.h"
#include "win32/drive_combo.h"
#include "win32/file_list.h"
#include "win32/folder_dialog.h"
#include "win32/folder_edit.h"
#include "win32/folder_list.h"
#include "win32/shell_icons.h"
#include "win32/typing_label.h"
#include "win32/window_fonts.h"

namespace stadivox::win32 {

class ChantShapingWindow;
class ChantsWindow;

// What the main window needs from its surroundings; the program passes the real ones, tests
// their own folder and answers to dialogs.
struct MainWindowEnvironment {
    fs::path programFolder;
    MessageService& messages;
    FolderDialog& folderDialog;
    // The credit label's source of chance; empty for a random one.
    TypingAnimation::Random random;
};

// The main window's controls, their layout and their binding to the main window's flows
// (MainWindowFlows), with the ID dialog it installs through. Files dropped on it from a file
// manager reach the flows once the drop has been answered. Closing it ends the program's
// message loop.
class MainWindow final : private MainWindowView {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxMainWindow";

    MainWindow(MainWindowEnvironment environment, const StartUpState& start,
               audio::PreviewPlayer& player);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow() override;

    HWND hwnd() const { return window_; }
    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    ChantIdDialog& idDialog() { return *idDialog_; }

    // Shows the window for the first time; the credit label starts typing.
    void Show(int showCommand);

    const LanguageTexts& texts() const { return flows_->texts(); }
    // What is saved when the program ends: the controls' states, or, once the window has been
    // closed, the states it was closed with.
    Settings EndState() const { return flows_->EndState(); }
    // An action (a double click's, from the sounds folder to the dialog's end; a dropped batch;
    // the chants window) is under way.
    bool IsActionRunning() const { return flows_->ActionRunning(); }
    // The open chants window, or null.
    ChantsWindow* chantsWindow() const { return chantsWindow_; }
    // The open cut and fade window, or null.
    ChantShapingWindow* shapingWindow() const { return shapingWindow_; }

    FolderList& folderList() { return *folderList_; }
    FileList& fileList() { return *fileList_; }
    DriveCombo& driveCombo() { return *driveCombo_; }
    FolderEdit& gameFolderEdit() { return *gameFolderEdit_; }
    TypingLabel& creditLabel() { return *creditLabel_; }

    // Told when Windows ends the session: the process ends right after.
    std::function<void()> onSessionEnding;

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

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

    void CreateControls();
    void Layout();
    void FitGameFolderLabel();
    // The drive selector with its dropped list, at the window's DPI.
    RECT DriveComboBounds() const;
    // Makes the window active again with the keyboard in `focused`, if that is still one of its
    // controls, else in the file list.
    void ReturnKeyboard(HWND focused);
    // A file's menu, and its one action: cut and fade.
    void ShowFileMenu(const std::string& source, POINT at);
    void FilesDropped(HDROP drop);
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
    // Owned by the window: it is made once the window exists, and goes before it.
    std::unique_ptr<ChantIdDialog> idDialog_;
    std::unique_ptr<MainWindowFlows> flows_;
    ChantsWindow* chantsWindow_ = nullptr;
    ChantShapingWindow* shapingWindow_ = nullptr;
    // Dropped, waiting to be installed once the drop has been answered.
    std::vector<fs::path> droppedFiles_;
};

}  // namespace stadivox::win32
