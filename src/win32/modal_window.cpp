/*
 * Carries a modal window from creation over its owner, through a nested message loop, to being
 * hidden again. RunModal blocks in that loop until `showing_` falls, which HandleFrameMessage
 * brings about on a close or on destruction. A close only hides the window, so its handle stays
 * valid afterwards, while destruction also clears `window_`.
 */
#include "win32/modal_window.h"

#include <algorithm>

#include "win32/dpi.h"
#include "win32/message_loop.h"
#include "win32/wide_text.h"

namespace stadivox::win32 {
namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

}  // namespace

ModalWindow::ModalWindow(HWND owner, SIZE smallest)
    : owner_(owner), dpi_(DpiOf(owner)), smallest_(smallest) {}

void ModalWindow::CreateCentred(const wchar_t* className, const std::string& caption,
                                int clientWidth, int clientHeight, void* self) {
    const SIZE size = OuterSize(clientWidth, clientHeight, kStyle, kExStyle, dpi_);
    RECT ownerRect{};
    ::GetWindowRect(owner_, &ownerRect);
    // Half the difference in size is added to the owner's corner: an owner from 100 to 900 and a
    // window 400 wide give a left edge of 100 + (800 - 400) / 2 = 300. A window larger than its
    // owner overhangs it equally on both sides.
    window_ =
        ::CreateWindowExW(kExStyle, className, Wide(caption).c_str(), kStyle,
                          ownerRect.left + (ownerRect.right - ownerRect.left - size.cx) / 2,
                          ownerRect.top + (ownerRect.bottom - ownerRect.top - size.cy) / 2, size.cx,
                          size.cy, owner_, nullptr, ::GetModuleHandleW(nullptr), self);
}

void ModalWindow::RunModal(HWND focus) {
    showing_ = true;
    ::EnableWindow(owner_, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetFocus(focus);
    RunModalLoop(window_, showing_);
    // A quit request ends the loop with the flag still set, so it is cleared here too.
    showing_ = false;
    // The owner is enabled before this window hides, so that it becomes the active window.
    ::EnableWindow(owner_, TRUE);
    // Null when the window was destroyed during the loop.
    if (window_ != nullptr) {
        ::ShowWindow(window_, SW_HIDE);
    }
}

void ModalWindow::Place(HWND control, int left, int top, int width, int height) {
    ::SetWindowPos(control, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ModalWindow::HandleFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // WM_SIZE can arrive during creation, before there are controls to lay out.
            if (fonts_ != nullptr) {
                Layout();
            }
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {Scale(smallest_.cx, dpi_), Scale(smallest_.cy, dpi_)};
            return 0;
        }
        case WM_CLOSE:
            // Not passed on to the system's default, which would destroy the window.
            showing_ = false;
            return 0;
        case WM_DESTROY:
            // The owner going takes this window with it.
            showing_ = false;
            window_ = nullptr;
            return 0;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace stadivox::win32
