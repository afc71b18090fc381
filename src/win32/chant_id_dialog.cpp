#include "win32/chant_id_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>

#include "app/window_texts.h"
#include "core/chant.h"
#include "win32/controls.h"
#include "win32/dpi.h"
#include "win32/folder_edit.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// A dialog template without controls: they are made in pixels when the dialog is created, as
// dialog units would tie the layout to the system's dialog font.
struct alignas(4) EmptyDialogTemplate {
    DLGTEMPLATE header;
    WORD menu = 0;
    WORD windowClass = 0;
    WORD title = 0;
};
static_assert(offsetof(EmptyDialogTemplate, menu) == 18, "a dialog template is packed");

constexpr wchar_t kBackspace = 8;
constexpr wchar_t kEnter = 13;
// Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z: editing commands, which put no character into the edit.
bool IsEditingCommand(wchar_t c) {
    return c == 1 || c == 3 || c == 22 || c == 24 || c == 26;
}

}  // namespace

ChantIdDialog::ChantIdDialog(HWND owner, MessageService& messages)
    : owner_(owner), flow_(messages, *this) {
    EmptyDialogTemplate dialogTemplate{};
    dialogTemplate.header.style = kStyle;
    dialog_ = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &dialogTemplate.header,
                                           owner, RoutedDialogProcedure<ChantIdDialog>,
                                           reinterpret_cast<LPARAM>(this));
    ShowCaptions(flow_.texts());
}

ChantIdDialog::~ChantIdDialog() {
    if (dialog_ != nullptr) {
        RemoveSubclass<ChantIdDialog>(Control(kIdEditId));
        ::DestroyWindow(dialog_);
    }
}

void ChantIdDialog::CreateControls(HWND dialog) {
    SetWindowTextUtf8(dialog, kIdDialogCaption);
    const UINT dpi = DpiOf(owner_);
    fonts_ = std::make_unique<WindowFonts>(dpi);
    SizeClient(id_dialog_layout::kClientWidth, id_dialog_layout::kClientHeight);

    const HWND label = MakeControl(dialog, L"STATIC", "", SS_LEFT | SS_NOPREFIX, kIdLabelId);
    SetWindowTextUtf8(label, kIdLabelText);
    const HWND edit = MakeControl(dialog, L"EDIT", "", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
                                  kIdEditId, WS_EX_CLIENTEDGE);
    ::SendMessageW(edit, EM_SETLIMITTEXT, kMaxIdLength, 0);
    Subclass(edit, this);
    const HWND player = MakeControl(dialog, L"BUTTON", "",
                                    WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, kPlayerSwitchId);
    const HWND team = MakeControl(dialog, L"BUTTON", "", BS_AUTORADIOBUTTON, kTeamSwitchId);
    // The default button: Enter anywhere in the dialog confirms.
    const HWND install = MakeControl(dialog, L"BUTTON", "",
                                     WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, kInstallButtonId);
    ::SendMessageW(dialog, DM_SETDEFID, kInstallButtonId, 0);
    const HWND levelling =
        MakeControl(dialog, L"BUTTON", "", WS_TABSTOP | BS_AUTOCHECKBOX, kLevellingSwitchId);
    ::ShowWindow(levelling, SW_HIDE);
    ::SendMessageW(player, BM_SETCHECK, BST_CHECKED, 0);

    PlaceScaled(label, id_dialog_layout::kIdLabel, dpi);
    PlaceScaled(edit, id_dialog_layout::kIdEdit, dpi);
    PlaceScaled(player, id_dialog_layout::kPlayerSwitch, dpi);
    PlaceScaled(team, id_dialog_layout::kTeamSwitch, dpi);
    PlaceScaled(install, id_dialog_layout::kInstallButton, dpi);
    PlaceScaled(levelling, id_dialog_layout::kLevellingSwitch, dpi);
    SetFont(label, fonts_->idLabel());
    SetFont(edit, fonts_->regular());
    SetFont(player, fonts_->bold());
    SetFont(team, fonts_->bold());
    SetFont(install, fonts_->regular());
    SetFont(levelling, fonts_->regular());
}

void ChantIdDialog::SizeClient(int width, int height) {
    const UINT dpi = DpiOf(owner_);
    const SIZE size = OuterSize(width, height, kStyle, WS_EX_DLGMODALFRAME, dpi);
    ::SetWindowPos(dialog_, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChantIdDialog::ShowLevelling(const std::optional<std::string>& line) {
    using namespace id_dialog_layout;
    const HWND levelling = Control(kLevellingSwitchId);
    if (!line) {
        ::ShowWindow(levelling, SW_HIDE);
        SizeClient(kClientWidth, kClientHeight);
        return;
    }
    SetWindowTextUtf8(levelling, *line);
    ::SendMessageW(levelling, BM_SETCHECK, BST_CHECKED, 0);
    // The switch as wide as its caption, in designed pixels; the dialog around it.
    const UINT dpi = DpiOf(owner_);
    const std::wstring text = Wide(*line);
    const HDC dc = ::GetDC(levelling);
    const HGDIOBJ before = ::SelectObject(dc, fonts_->regular());
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, before);
    ::ReleaseDC(levelling, dc);
    const int width = std::max(kLevellingSwitch.width,
                               kCheckBoxRoom + MulDiv(extent.cx, 96, static_cast<int>(dpi)) + 1);
    PlaceScaled(levelling,
                {kLevellingSwitch.left, kLevellingSwitch.top, width, kLevellingSwitch.height}, dpi);
    SizeClient(std::max(kClientWidth, kLevellingSwitch.left + width + kMargin),
               kLevellingSwitch.top + kLevellingSwitch.height + kMargin);
    ::ShowWindow(levelling, SW_SHOWNA);
}

bool ChantIdDialog::LevellingKept() const {
    return ::SendMessageW(Control(kLevellingSwitchId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void ChantIdDialog::ShowCaptions(const LanguageTexts& texts) {
    SetWindowTextUtf8(Control(kPlayerSwitchId), texts[TextKey::Player]);
    SetWindowTextUtf8(Control(kTeamSwitchId), texts[TextKey::Team]);
    SetWindowTextUtf8(Control(kInstallButtonId), texts[TextKey::InstallButton]);
}

void ChantIdDialog::CentreOnDesktop() {
    RECT window{};
    ::GetWindowRect(dialog_, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    ::SetWindowPos(dialog_, nullptr, (screenWidth - width) / 2, (screenHeight - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ChantIdDialog::ShowModal() {
    showing_ = true;
    ::EnableWindow(owner_, FALSE);
    CentreOnDesktop();
    // The ID has the keyboard.
    ::ShowWindow(dialog_, SW_SHOW);
    ::SetForegroundWindow(dialog_);
    ::SetFocus(Control(kIdEditId));

    // The program may be asked to end meanwhile: the dialog closes, and the quit goes on to
    // the program's own loop.
    RunModalLoop(dialog_, showing_);
    showing_ = false;
    // The owner is enabled before the dialog hides, so that it, not another program, becomes
    // the active window. The keyboard must not stay with the hidden dialog: what is typed next
    // would wait in its edit and end up in front of the next ID. The owner gives the keyboard
    // back to the control that had it.
    ::EnableWindow(owner_, TRUE);
    ::ShowWindow(dialog_, SW_HIDE);
    if (::GetActiveWindow() == dialog_ || ::GetActiveWindow() == nullptr) {
        ::SetActiveWindow(owner_);
    }
}

void ChantIdDialog::ClearId() {
    ::SetWindowTextW(Control(kIdEditId), L"");
}

void ChantIdDialog::Close() {
    showing_ = false;
}

std::string ChantIdDialog::TypedId() const {
    return WindowTextUtf8(Control(kIdEditId));
}

ChantKind ChantIdDialog::ChosenKind() const {
    return ::SendMessageW(Control(kPlayerSwitchId), BM_GETCHECK, 0, 0) == BST_CHECKED
               ? ChantKind::Player
               : ChantKind::Team;
}

void ChantIdDialog::RunAside(const std::function<void()>& work) {
    progress_.RunAside(dialog_, work);
}

std::expected<void, std::string> ChantIdDialog::Decode(const std::string& source,
                                                       const std::string& target) {
    return progress_.Decode(dialog_, source, target);
}

void ChantIdDialog::MessageClosed() {
    // Wine enables every window again when a task-modal box closes; the owner stays disabled as
    // long as the dialog is open.
    ::EnableWindow(owner_, FALSE);
}

bool ChantIdDialog::AcceptsInsertion(HWND edit, std::wstring_view inserted) const {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    std::wstring text = Wide(WindowTextUtf8(edit));
    start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
    end = std::clamp<DWORD>(end, start, static_cast<DWORD>(text.size()));
    text.replace(start, end - start, inserted);
    return IsAcceptableIdText(Utf8(text));
}

LRESULT ChantIdDialog::HandleControlMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            // Enter reaches the edit as a character, not as the dialog's default command.
            return WantingEnter(edit, wParam, lParam);
        case WM_KEYDOWN:
            // An edit in a dialog with a default button hands Enter on to that button, keyboard
            // and all (Wine's does); here Enter is the edit's own, handled as its character.
            if (wParam == VK_RETURN) {
                return 0;
            }
            break;
        case WM_CHAR: {
            const auto c = static_cast<wchar_t>(wParam);
            if (c == kEnter) {
                // Not BM_CLICK: a click gives the button the keyboard, and what is typed after a
                // message must still reach the edit.
                flow_.Confirm();
                return 0;
            }
            if (c == kBackspace || IsEditingCommand(c)) {
                break;
            }
            const bool digit = c < 128 && IsIdCharacter(static_cast<char>(c));
            if (!digit || !AcceptsInsertion(edit, std::wstring(1, c))) {
                return 0;
            }
            break;
        }
        case WM_PASTE:
            if (!AcceptsInsertion(edit, Wide(ClipboardText(edit)))) {
                return 0;
            }
            break;
        default:
            break;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

INT_PTR ChantIdDialog::HandleDialogMessage(HWND dialog, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            dialog_ = dialog;
            CreateControls(dialog);
            return FALSE;
        case WM_COMMAND:
            // Enter outside the ID edit comes as the default button's command.
            if ((LOWORD(wParam) == kInstallButtonId && HIWORD(wParam) == BN_CLICKED) ||
                LOWORD(wParam) == IDOK) {
                flow_.Confirm();
                return TRUE;
            }
            // IDCANCEL is Escape: there is no cancel.
            return LOWORD(wParam) == IDCANCEL;
        case WM_CLOSE:
            flow_.RequestClose();
            return TRUE;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == Control(kIdLabelId)) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                ::SetTextColor(dc, kNavy);
                ::SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace stadivox::win32
