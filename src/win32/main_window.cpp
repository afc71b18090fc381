#include "win32/main_window.h"

#include <dbt.h>
#include <shellapi.h>

#include "app/chant_texts.h"
#include "app/drives.h"
#include "app/dropped_batch.h"
#include "app/folder_listing.h"
#include "app/game_menu.h"
#include "app/install_feedback.h"
#include "app/window_levelling.h"
#include "app/window_texts.h"
#include "core/game_folder.h"
#include "win32/batch_install.h"
#include "win32/chant_id_dialog.h"
#include "win32/chant_shaping_window.h"
#include "win32/chants_window.h"
#include "win32/controls.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/questions.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

// A fixed border, the system menu with its close box, and a minimise box only.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr COLORREF kSkyBlue = RGB(166, 202, 240);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// Files dropped on the window are installed once the drop has been answered: the file manager
// waits for that answer.
constexpr UINT kInstallDroppedMessage = WM_APP + 1;

}  // namespace

MainWindow::MainWindow(MainWindowEnvironment environment, const StartUpState& start,
                       audio::PreviewPlayer& player)
    : environment_(std::move(environment)),
      player_(player),
      dpi_(SystemDpi()),
      background_(::CreateSolidBrush(kSkyBlue)) {
    RegisterWindowClass(kClassName, RoutedWindowProcedure<MainWindow>, background_);
    const SIZE size =
        OuterSize(main_layout::kClientWidth, main_layout::kClientHeight, kStyle, 0, dpi_);
    // The designed position, scaled, can leave part of a large window off a small screen.
    const POINT position = PositionOnMonitor(
        {Scale(main_layout::kPosition.x, dpi_), Scale(main_layout::kPosition.y, dpi_)}, size);
    window_ = ::CreateWindowExW(0, kClassName, Wide(kMainWindowCaption).c_str(), kStyle, position.x,
                                position.y, size.cx, size.cy, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    // Per monitor, the window's own DPI can differ from the system's.
    dpi_ = DpiOf(window_);
    CreateControls();
    Layout();

    // The browsing controls work together: a move of the folder list reads the file list and
    // shows the folder's drive; choosing a drive moves the folder list to that drive's folder.
    folderList_->onFolderChanged = [this](const std::string& folder) {
        fileList_->ReadFolder(folder);
        driveCombo_->ShowDriveOf(folder);
    };
    driveCombo_->onDriveChosen = [this](const std::string& root) {
        folderList_->MoveTo(PathFromUtf8(FolderOfDrive(root)));
    };
    driveCombo_->Refresh();
    folderList_->MoveTo(StartingFolder());
    ApplyStartUpState(start);
    ::DragAcceptFiles(window_, TRUE);
}

MainWindow::~MainWindow() {
    // The controls' objects outlive their windows: the windows go first.
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
    ::DeleteObject(background_);
}

void MainWindow::CreateControls() {
    fonts_ = std::make_unique<WindowFonts>(dpi_);
    // Created in tab order: the language switches (one group), the drive selector, the folder
    // list, the file list, the play-on-click switch and the game folder.
    MakeControl(window_, L"BUTTON", kEnglishSwitchText, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
                kEnglishSwitchId);
    MakeControl(window_, L"BUTTON", kRussianSwitchText, BS_AUTORADIOBUTTON, kRussianSwitchId);
    creditLabel_ = std::make_unique<TypingLabel>(window_, kCreditText, environment_.random);
    driveCombo_ = std::make_unique<DriveCombo>(window_, icons_, DriveComboBounds());
    folderList_ = std::make_unique<FolderList>(window_, icons_);
    fileList_ = std::make_unique<FileList>(window_, icons_);
    fileList_->onMenuRequested = [this](const std::string& path, POINT at) {
        ShowFileMenu(path, at);
    };
    MakeControl(window_, L"BUTTON", "", WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, kPlayOnClickId);
    MakeControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX, kGameFolderLabelId);
    gameFolderEdit_ = std::make_unique<FolderEdit>(window_, environment_.folderDialog);
    MakeControl(window_, L"BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON, kGamesButtonId);
    MakeControl(window_, L"BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON, kChantsButtonId);
    SetChecked(kEnglishSwitchId, true);
    SetChecked(kPlayOnClickId, true);
}

void MainWindow::Layout() {
    using namespace main_layout;
    PlaceScaled(Control(kEnglishSwitchId), kEnglishSwitch, dpi_);
    PlaceScaled(Control(kRussianSwitchId), kRussianSwitch, dpi_);
    PlaceScaled(creditLabel_->hwnd(), kCreditLabel, dpi_);
    const RECT drives = DriveComboBounds();
    ::SetWindowPos(driveCombo_->hwnd(), nullptr, drives.left, drives.top,
                   drives.right - drives.left, drives.bottom - drives.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceScaled(folderList_->hwnd(), kFolderList, dpi_);
    PlaceScaled(fileList_->hwnd(), kFileList, dpi_);
    PlaceScaled(Control(kPlayOnClickId), kPlayOnClick, dpi_);
    PlaceScaled(Control(kGameFolderLabelId), kGameFolderLabel, dpi_);
    PlaceScaled(gameFolderEdit_->edit(),
                {kGameFolderEdit.left, kGameFolderEdit.top,
                 kGameFolderEdit.width - kBrowseButtonWidth, kGameFolderEdit.height},
                dpi_);
    PlaceScaled(gameFolderEdit_->button(),
                {kGameFolderEdit.left + kGameFolderEdit.width - kBrowseButtonWidth,
                 kGameFolderEdit.top, kBrowseButtonWidth, kGameFolderEdit.height},
                dpi_);
    PlaceScaled(Control(kChantsButtonId), kChantsButton, dpi_);
    PlaceScaled(Control(kGamesButtonId), kGamesButton, dpi_);
    ::SendMessageW(folderList_->hwnd(), LB_SETITEMHEIGHT, 0, Scale(kFolderItemHeight, dpi_));
    ::SendMessageW(fileList_->hwnd(), LB_SETITEMHEIGHT, 0, Scale(kFileItemHeight, dpi_));

    for (const int id : {kEnglishSwitchId, kRussianSwitchId, kCreditLabelId, kPlayOnClickId,
                         kGameFolderLabelId, kGameFolderEditId, kBrowseButtonId, kChantsButtonId,
                         kGamesButtonId, kDriveComboId, kFolderListId, kFileListId}) {
        SetFont(Control(id), fonts_->regular());
    }
    FitGameFolderLabel();
}

RECT MainWindow::DriveComboBounds() const {
    using namespace main_layout;
    const int left = Scale(kDriveCombo.left, dpi_);
    const int top = Scale(kDriveCombo.top, dpi_);
    return {left, top, left + Scale(kDriveCombo.width, dpi_), top + Scale(kDriveListHeight, dpi_)};
}

void MainWindow::FitGameFolderLabel() {
    const HWND label = Control(kGameFolderLabelId);
    const std::wstring text = Wide(WindowTextUtf8(label));
    const HDC dc = ::GetDC(label);
    const HGDIOBJ before = ::SelectObject(dc, fonts_->regular());
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, before);
    ::ReleaseDC(label, dc);
    ::SetWindowPos(label, nullptr, 0, 0, size.cx, Scale(main_layout::kGameFolderLabel.height, dpi_),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MainWindow::IsChecked(int id) const {
    return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::SetChecked(int id, bool checked) {
    ::SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void MainWindow::ApplyStartUpState(const StartUpState& start) {
    if (start.savedFolder) {
        MoveToSavedFolder(*start.savedFolder);
        // Unchecking stops a preview, and none plays yet.
        SetChecked(kPlayOnClickId, start.playOnClick);
        SetChecked(kEnglishSwitchId, start.EnglishStaysChecked());
        SetChecked(kRussianSwitchId, start.russian);
    }
    gameFolderEdit_->SetText(start.gameFolder);
    loudness_ = start.loudness;
    checkedLanguage_ = IsChecked(kEnglishSwitchId)   ? Language::English
                       : IsChecked(kRussianSwitchId) ? Language::Russian
                                                     : Language::None;
    LoadLanguage(start.UsesRussianTexts());
}

void MainWindow::MoveToSavedFolder(const std::string& folder) {
    if (!SavedFolderMovesList(folder, folderList_->currentFolder())) {
        return;
    }
    if (!folderList_->MoveTo(PathFromUtf8(folder))) {
        std::error_code error;
        folderList_->MoveTo(fs::current_path(error));
    }
}

Settings MainWindow::EndState() const {
    if (closedState_) {
        return *closedState_;
    }
    Settings settings;
    settings.savedFolder = folderList_->currentFolder();
    settings.gameFolder = gameFolderEdit_->Text();
    settings.playOnClick = IsChecked(kPlayOnClickId);
    settings.english = IsChecked(kEnglishSwitchId);
    settings.russian = IsChecked(kRussianSwitchId);
    settings.loudness = loudness_;
    return settings;
}

void MainWindow::Show(int showCommand) {
    if (!shown_) {
        shown_ = true;
        // The label is empty before the window is first drawn.
        creditLabel_->Start();
    }
    ::ShowWindow(window_, showCommand);
    ::UpdateWindow(window_);
    // The first tab stop: the checked language switch, else the drive selector.
    const HWND first = IsChecked(kEnglishSwitchId)   ? Control(kEnglishSwitchId)
                       : IsChecked(kRussianSwitchId) ? Control(kRussianSwitchId)
                                                     : driveCombo_->hwnd();
    ::SetFocus(first);
}

void MainWindow::LanguageSwitchClicked() {
    const Language now = IsChecked(kEnglishSwitchId)   ? Language::English
                         : IsChecked(kRussianSwitchId) ? Language::Russian
                                                       : Language::None;
    // Only a switch that turns from unchecked to checked loads its language.
    if (now == checkedLanguage_ || now == Language::None) {
        return;
    }
    checkedLanguage_ = now;
    LoadLanguage(now == Language::Russian);
}

void MainWindow::LoadLanguage(bool russian) {
    texts_ = LoadLanguageTexts(LanguageFilePath(environment_.programFolder, russian));
    SetWindowTextUtf8(Control(kGameFolderLabelId), texts_[TextKey::GameFolderLabel]);
    FitGameFolderLabel();
    SetWindowTextUtf8(Control(kPlayOnClickId), texts_[TextKey::PlayOnClickLabel]);
    SetWindowTextUtf8(Control(kChantsButtonId), texts_[TextKey::ChantsButton]);
    SetWindowTextUtf8(Control(kGamesButtonId), texts_[TextKey::GamesFound]);
    if (onLanguageChanged) {
        onLanguageChanged(texts_);
    }
}

void MainWindow::PreviewSelectedFile() {
    if (IsChecked(kPlayOnClickId)) {
        player_.Play(fileList_->SelectedFilePath());
    }
}

void MainWindow::RunAction(const std::function<void()>& action) {
    if (actionRunning_) {
        return;
    }
    // The whole action, decoding included, belongs to one game folder: nothing here can be
    // changed until it has ended.
    actionRunning_ = true;
    // Disabling the window takes the keyboard from its controls: it goes back to the one that
    // had it when the action ends, however the action ends.
    const HWND focused = ::GetFocus();
    ::EnableWindow(window_, FALSE);
    action();
    ::EnableWindow(window_, TRUE);
    actionRunning_ = false;
    if (window_ != nullptr) {
        ReturnKeyboard(focused);
    }
    if (closeAfterAction_) {
        closeAfterAction_ = false;
        Close();
    }
}

void MainWindow::ReturnKeyboard(HWND focused) {
    if (::GetActiveWindow() != window_) {
        ::SetActiveWindow(window_);
    }
    const bool ours = focused != nullptr && ::IsWindow(focused) && ::IsChild(window_, focused) &&
                      ::IsWindowEnabled(focused) && ::IsWindowVisible(focused);
    ::SetFocus(ours ? focused : fileList_->hwnd());
}

std::optional<GameFolder> MainWindow::PreparedGame() {
    if (actionRunning_) {
        return std::nullopt;
    }
    auto game = PrepareSoundsFolder(gameFolderEdit_->Text());
    if (!game) {
        environment_.messages->Show(MessageFor(game.error(), texts_));
        return std::nullopt;
    }
    return *std::move(game);
}

void MainWindow::AskForIdAndInstall(const std::string& source) {
    const auto game = PreparedGame();
    if (!game || idDialog_ == nullptr) {
        return;
    }
    RunAction([&] { idDialog_->flow().AskAndInstall(source, *game, loudness_); });
}

void MainWindow::InstallDropped(const std::vector<fs::path>& files) {
    const auto game = PreparedGame();
    if (!game) {
        return;
    }
    const auto summary = InstallDroppedBatch(
        files, loudness_, texts_,
        {[this] { return ChooseKind(window_, texts_); },
         [&](const BatchPlan& plan) {
             std::expected<BatchResult, std::string> result;
             RunAction([&] { result = InstallBatchWithProgress(*game, plan, texts_, window_); });
             return result;
         }});
    if (summary) {
        environment_.messages->Show(*summary);
    }
}

void MainWindow::ShowChants() {
    if (actionRunning_) {
        return;
    }
    const GameFolder game(gameFolderEdit_->Text());
    if (!game.HasMatchSoundsList()) {
        environment_.messages->Show(
            TextMessage(texts_, TextKey::ListMissing, MessageIcon::Information));
        return;
    }
    RunAction([&] {
        ChantsWindow chants(window_, game, player_, *environment_.messages, texts_, loudness_);
        chantsWindow_ = &chants;
        chants.ShowModal();
        chantsWindow_ = nullptr;
    });
}

void MainWindow::ShowFileMenu(const std::string& source, POINT at) {
    if (actionRunning_) {
        return;
    }
    constexpr UINT_PTR kCutAndFade = 1;
    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kCutAndFade, Wide(texts_[TextKey::CutAndFade]).c_str());
    const auto chosen = static_cast<UINT_PTR>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, at.x,
                         at.y, 0, window_, nullptr));
    ::DestroyMenu(menu);
    if (chosen == kCutAndFade) {
        CutAndFade(source);
    }
}

void MainWindow::CutAndFade(const std::string& source) {
    // The shaped file is the installer's source: it lives until the installation has ended.
    std::optional<audio::ShapedSource> shaped;
    RunAction([&] {
        ChantShapingWindow shaping(window_, source, player_, texts_);
        shapingWindow_ = &shaping;
        if (auto taken = shaping.ShowModal()) {
            shaped.emplace(std::move(*taken));
        }
        shapingWindow_ = nullptr;
    });
    if (shaped && window_ != nullptr) {
        AskForIdAndInstall(shaped->path());
    }
}

void MainWindow::ChooseFoundGame() {
    const std::vector<FoundGame> games = FindInstalledGames();
    const HMENU menu = ::CreatePopupMenu();
    if (games.empty()) {
        ::AppendMenuW(menu, MF_STRING | MF_GRAYED, 1, Wide(texts_[TextKey::NoGameFound]).c_str());
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        ::AppendMenuW(menu, MF_STRING, i + 1, Wide(GameMenuText(games[i])).c_str());
    }
    RECT button{};
    ::GetWindowRect(Control(kGamesButtonId), &button);
    const auto chosen = static_cast<std::size_t>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY,
                         button.left, button.bottom, 0, window_, nullptr));
    ::DestroyMenu(menu);
    if (chosen >= 1 && chosen <= games.size()) {
        gameFolderEdit_->SetText(games[chosen - 1].folder);
    }
}

void MainWindow::FilesDropped(HDROP drop) {
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    droppedFiles_.clear();
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0), L'\0');
        ::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
        droppedFiles_.emplace_back(name);
    }
    ::DragFinish(drop);
    if (!droppedFiles_.empty()) {
        ::PostMessageW(window_, kInstallDroppedMessage, 0, 0);
    }
}

void MainWindow::InstallDroppedFiles() {
    const std::vector<fs::path> files = std::move(droppedFiles_);
    droppedFiles_.clear();
    if (files.size() == 1) {
        AskForIdAndInstall(Utf8FromPath(files.front()));
    } else if (!files.empty()) {
        InstallDropped(files);
    }
}

void MainWindow::Close() {
    if (actionRunning_) {
        // A close request during an installation ends the program once it is complete.
        closeAfterAction_ = true;
        return;
    }
    closedState_ = EndState();
    player_.Stop();
    ::DestroyWindow(window_);
    ::PostQuitMessage(0);
}

void MainWindow::OnCommand(int id, int code) {
    switch (id) {
        case kEnglishSwitchId:
        case kRussianSwitchId:
            if (code == BN_CLICKED) {
                LanguageSwitchClicked();
            }
            break;
        case kPlayOnClickId:
            if (code == BN_CLICKED && !IsChecked(kPlayOnClickId)) {
                player_.Stop();
            }
            break;
        case kFileListId:
            if (code == LBN_SELCHANGE) {
                PreviewSelectedFile();
            } else if (code == LBN_DBLCLK) {
                // Every double click counts, whatever is under the mouse: the installer takes
                // the file from the selection, not from the click.
                AskForIdAndInstall(fileList_->SelectedFilePath());
            }
            break;
        case kFolderListId:
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                folderList_->EntryChosen();
            }
            break;
        case kDriveComboId:
            driveCombo_->OnCommand(static_cast<WORD>(code));
            break;
        case kBrowseButtonId:
            if (code == BN_CLICKED) {
                gameFolderEdit_->Browse();
            }
            break;
        case kChantsButtonId:
            if (code == BN_CLICKED) {
                ShowChants();
            }
            break;
        case kGamesButtonId:
            if (code == BN_CLICKED) {
                ChooseFoundGame();
            }
            break;
        default:
            break;
    }
}

LRESULT MainWindow::ColourControl(HDC dc, HWND control) {
    ::SetBkMode(dc, TRANSPARENT);
    if (control == creditLabel_->hwnd()) {
        ::SetTextColor(dc, kGrey);
    }
    return reinterpret_cast<LRESULT>(background_);
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0 && window_ != nullptr && fileList_ != nullptr) {
                OnCommand(LOWORD(wParam), HIWORD(wParam));
            }
            return 0;
        case WM_MEASUREITEM: {
            // Sent while a list box is being made, before its object exists.
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            const int designed = item->CtlID == kFolderListId ? main_layout::kFolderItemHeight
                                                              : main_layout::kFileItemHeight;
            item->itemHeight = static_cast<UINT>(Scale(designed, dpi_));
            return TRUE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->CtlID == kFileListId && fileList_) {
                fileList_->Draw(*item);
            } else if (item->CtlID == kFolderListId && folderList_) {
                folderList_->Draw(*item);
            }
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_CTLCOLORLISTBOX:
            if (fileList_ && reinterpret_cast<HWND>(lParam) == fileList_->hwnd()) {
                return reinterpret_cast<LRESULT>(fileList_->background());
            }
            break;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wParam);
            fonts_ = std::make_unique<WindowFonts>(dpi_);
            Layout();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                           suggested->right - suggested->left, suggested->bottom - suggested->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DEVICECHANGE:
            if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) &&
                lParam != 0 &&
                reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam)->dbch_devicetype ==
                    DBT_DEVTYP_VOLUME) {
                driveCombo_->Refresh();
            }
            return TRUE;
        case WM_DROPFILES:
            FilesDropped(reinterpret_cast<HDROP>(wParam));
            return 0;
        case kInstallDroppedMessage:
            InstallDroppedFiles();
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE && onSessionEnding) {
                onSessionEnding();
            }
            return 0;
        case WM_DESTROY:
            if (!closedState_) {
                closedState_ = EndState();
            }
            window_ = nullptr;
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace stadivox::win32
