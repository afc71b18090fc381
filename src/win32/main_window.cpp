#include "win32/main_window.h"

#include <dbt.h>
#include <shellapi.h>

#include "app/window_texts.h"
#include "win32/batch_install.h"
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
constexpr COLORREF kMaroon = RGB(128, 0, 0);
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
    idDialog_ = std::make_unique<ChantIdDialog>(window_, environment_.messages);
    flows_ = std::make_unique<MainWindowFlows>(
        MainWindowServices{environment_.programFolder, player_, environment_.messages,
                           idDialog_->flow()},
        static_cast<MainWindowView&>(*this));

    folderList_->onFolderChanged = [this](const std::string& folder) {
        flows_->FolderChanged(folder);
    };
    driveCombo_->onDriveChosen = [this](const std::string& root) { flows_->DriveChosen(root); };
    flows_->Start(start);
    ::DragAcceptFiles(window_, TRUE);
}

MainWindow::~MainWindow() {
    // The dialog is a window of this one's: it goes first, the flows that use it before it.
    flows_.reset();
    idDialog_.reset();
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
    MakeControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kNoGameHintId);
    ::ShowWindow(Control(kNoGameHintId), SW_HIDE);
    MakeControl(window_, L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kStatusLineId);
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
    PlaceScaled(Control(kNoGameHintId), kNoGameHint, dpi_);
    PlaceScaled(Control(kStatusLineId), kStatusLine, dpi_);
    ::SendMessageW(folderList_->hwnd(), LB_SETITEMHEIGHT, 0, Scale(kFolderItemHeight, dpi_));
    ::SendMessageW(fileList_->hwnd(), LB_SETITEMHEIGHT, 0, Scale(kFileItemHeight, dpi_));

    for (const int id :
         {kEnglishSwitchId, kRussianSwitchId, kCreditLabelId, kPlayOnClickId, kGameFolderLabelId,
          kGameFolderEditId, kBrowseButtonId, kChantsButtonId, kGamesButtonId, kDriveComboId,
          kFolderListId, kFileListId, kNoGameHintId, kStatusLineId}) {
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

void MainWindow::RefreshDrives() {
    driveCombo_->Refresh();
}

void MainWindow::ShowDriveOf(const std::string& folder) {
    driveCombo_->ShowDriveOf(folder);
}

bool MainWindow::MoveFolderList(const fs::path& folder) {
    return folderList_->MoveTo(folder);
}

std::string MainWindow::FolderListFolder() const {
    return folderList_->currentFolder();
}

void MainWindow::ReadFileList(const std::string& folder) {
    fileList_->ReadFolder(folder);
}

std::string MainWindow::GameFolderText() const {
    return gameFolderEdit_->Text();
}

void MainWindow::ShowGameFolder(const std::string& folder) {
    gameFolderEdit_->SetText(folder);
}

bool MainWindow::PlayOnClick() const {
    return IsChecked(kPlayOnClickId);
}

void MainWindow::CheckPlayOnClick(bool checked) {
    SetChecked(kPlayOnClickId, checked);
}

bool MainWindow::EnglishChecked() const {
    return IsChecked(kEnglishSwitchId);
}

bool MainWindow::RussianChecked() const {
    return IsChecked(kRussianSwitchId);
}

void MainWindow::CheckLanguages(bool english, bool russian) {
    SetChecked(kEnglishSwitchId, english);
    SetChecked(kRussianSwitchId, russian);
}

void MainWindow::ShowTexts(const LanguageTexts& texts) {
    SetWindowTextUtf8(Control(kGameFolderLabelId), texts[TextKey::GameFolderLabel]);
    FitGameFolderLabel();
    SetWindowTextUtf8(Control(kPlayOnClickId), texts[TextKey::PlayOnClickLabel]);
    SetWindowTextUtf8(Control(kChantsButtonId), texts[TextKey::ChantsButton]);
    SetWindowTextUtf8(Control(kGamesButtonId), texts[TextKey::GamesFound]);
}

void MainWindow::StartCredit() {
    creditLabel_->Start();
}

void MainWindow::ShowStatus(const std::string& status) {
    SetWindowTextUtf8(Control(kStatusLineId), status);
}

void MainWindow::ShowNoGameHint(const std::optional<std::string>& hint) {
    SetWindowTextUtf8(Control(kNoGameHintId), hint.value_or(""));
    ::ShowWindow(Control(kNoGameHintId), hint ? SW_SHOWNA : SW_HIDE);
}

void MainWindow::Show(int showCommand) {
    // The label is empty before the window is first drawn.
    flows_->Shown();
    ::ShowWindow(window_, showCommand);
    ::UpdateWindow(window_);
    // The first tab stop: the checked language switch, else the drive selector.
    const HWND first = IsChecked(kEnglishSwitchId)   ? Control(kEnglishSwitchId)
                       : IsChecked(kRussianSwitchId) ? Control(kRussianSwitchId)
                                                     : driveCombo_->hwnd();
    ::SetFocus(first);
}

void MainWindow::RunDisabled(const std::function<void()>& action) {
    // Disabling the window takes the keyboard from its controls: it goes back to the one that
    // had it when the action ends, however the action ends.
    const HWND focused = ::GetFocus();
    ::EnableWindow(window_, FALSE);
    action();
    ::EnableWindow(window_, TRUE);
    if (window_ != nullptr) {
        ReturnKeyboard(focused);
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

std::optional<ChantKind> MainWindow::ChooseKind(const LanguageTexts& texts) {
    return win32::ChooseKind(window_, texts);
}

std::expected<BatchResult, std::string> MainWindow::InstallBatch(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts) {
    return InstallBatchWithProgress(game, plan, texts, window_);
}

void MainWindow::ShowChantsWindow(const GameFolder& game, LoudnessSetting& loudness) {
    ChantsWindow chants(window_, game, player_, environment_.messages, texts(), loudness);
    chantsWindow_ = &chants;
    chants.ShowModal();
    chantsWindow_ = nullptr;
}

void MainWindow::ShowFileMenu(const std::string& source, POINT at) {
    if (!flows_->OffersFileMenu()) {
        return;
    }
    constexpr UINT_PTR kCutAndFade = 1;
    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kCutAndFade, Wide(texts()[TextKey::CutAndFade]).c_str());
    const auto chosen = static_cast<UINT_PTR>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, at.x,
                         at.y, 0, window_, nullptr));
    ::DestroyMenu(menu);
    if (chosen == kCutAndFade) {
        flows_->CutAndFade(source);
    }
}

std::optional<audio::ShapedSource> MainWindow::ShapeFile(const std::string& source) {
    ChantShapingWindow shaping(window_, source, player_, texts());
    shapingWindow_ = &shaping;
    auto shaped = shaping.ShowModal();
    shapingWindow_ = nullptr;
    return shaped;
}

std::optional<std::size_t> MainWindow::ChooseGame(const std::vector<std::string>& entries,
                                                  const std::string& noneFound) {
    const HMENU menu = ::CreatePopupMenu();
    if (entries.empty()) {
        ::AppendMenuW(menu, MF_STRING | MF_GRAYED, 1, Wide(noneFound).c_str());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ::AppendMenuW(menu, MF_STRING, i + 1, Wide(entries[i]).c_str());
    }
    RECT button{};
    ::GetWindowRect(Control(kGamesButtonId), &button);
    const auto chosen = static_cast<std::size_t>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY,
                         button.left, button.bottom, 0, window_, nullptr));
    ::DestroyMenu(menu);
    if (chosen >= 1 && chosen <= entries.size()) {
        return chosen - 1;
    }
    return std::nullopt;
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

void MainWindow::Close() {
    ::DestroyWindow(window_);
    ::PostQuitMessage(0);
}

void MainWindow::OnCommand(int id, int code) {
    switch (id) {
        case kEnglishSwitchId:
        case kRussianSwitchId:
            if (code == BN_CLICKED) {
                flows_->LanguageSwitched();
            }
            break;
        case kPlayOnClickId:
            if (code == BN_CLICKED) {
                flows_->PlayOnClickSwitched();
            }
            break;
        case kFileListId:
            if (code == LBN_SELCHANGE) {
                flows_->FileClicked(fileList_->SelectedFilePath());
            } else if (code == LBN_DBLCLK) {
                // Every double click counts, whatever is under the mouse: the installer takes
                // the file from the selection, not from the click.
                flows_->InstallFile(fileList_->SelectedFilePath());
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
                flows_->ShowChants();
            }
            break;
        case kGamesButtonId:
            if (code == BN_CLICKED) {
                flows_->ChooseFoundGame();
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
    } else if (control == Control(kNoGameHintId)) {
        ::SetTextColor(dc, kMaroon);
    }
    return reinterpret_cast<LRESULT>(background_);
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0 && window_ != nullptr && flows_ != nullptr) {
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
        case WM_ACTIVATE:
            // Files may have been copied into the shown folder while another window was used.
            if (LOWORD(wParam) != WA_INACTIVE && fileList_) {
                fileList_->Refresh();
            }
            break;
        case WM_DROPFILES:
            FilesDropped(reinterpret_cast<HDROP>(wParam));
            return 0;
        case kInstallDroppedMessage: {
            const std::vector<fs::path> files = std::move(droppedFiles_);
            droppedFiles_.clear();
            flows_->Dropped(files);
            return 0;
        }
        case WM_CLOSE:
            flows_->RequestClose();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam != FALSE && onSessionEnding) {
                onSessionEnding();
            }
            return 0;
        case WM_DESTROY:
            if (flows_) {
                flows_->KeepEndState();
            }
            window_ = nullptr;
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace stadivox::win32
