/*
 * Shows how far a long step has come, in a small window holding a bar and an optional line of
 * text. Show creates the window and its children anew, SetPercent moves the bar, and Hide destroys
 * them all. The window's messages are routed back to the object, which swallows close requests, so
 * the code doing the work decides when it goes.
 */
#include "win32/progress_window.h"

#include <commctrl.h>

#include <algorithm>

#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr wchar_t kClassName[] = L"StadivoxProgress";
// A title bar without a close box: what it shows cannot be cancelled.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;

}  // namespace

// The window holds a pointer to this object, so it must not outlive it.
ProgressWindow::~ProgressWindow() {
    Hide();
}

void ProgressWindow::Show(HWND owner, std::string_view caption, std::string_view text) {
    RegisterWindowClass(kClassName, RoutedWindowProcedure<ProgressWindow>,
                        ::GetSysColorBrush(COLOR_BTNFACE));
    const UINT dpi = DpiOf(owner);
    const SIZE size = OuterSize(progress_layout::kClientWidth, progress_layout::kClientHeight,
                                kStyle, kExStyle, dpi);
    // The work area leaves out the taskbar, and its corner need not be at 0. With an area from 0
    // to 1920 and a window 320 wide, the left edge is (1920 - 320) / 2 = 800.
    RECT desktop{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const int left = desktop.left + (desktop.right - desktop.left - size.cx) / 2;
    const int top = desktop.top + (desktop.bottom - desktop.top - size.cy) / 2;
    window_ =
        ::CreateWindowExW(kExStyle, kClassName, Wide(caption).c_str(), kStyle, left, top, size.cx,
                          size.cy, owner, nullptr, ::GetModuleHandleW(nullptr), this);
    bar_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 0,
                             0, window_, reinterpret_cast<HMENU>(kProgressBarId),
                             ::GetModuleHandleW(nullptr), nullptr);
    // The bar is created with no size and gets its real place here, scaled to the owner's DPI; the
    // label below is handled the same way.
    PlaceScaled(bar_, progress_layout::kBar, dpi);
    if (!text.empty()) {
        const HWND label = ::CreateWindowExW(0, L"STATIC", Wide(text).c_str(),
                                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0,
                                             0, window_, reinterpret_cast<HMENU>(kProgressTextId),
                                             ::GetModuleHandleW(nullptr), nullptr);
        PlaceScaled(label, progress_layout::kText, dpi);
        // Kept in a member because the label goes on drawing with the font after Show returns.
        fonts_ = std::make_unique<WindowFonts>(dpi);
        SetFont(label, fonts_->regular());
    }
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(bar_, PBM_SETPOS, 0, 0);
    ::ShowWindow(window_, SW_SHOWNA);
    ::UpdateWindow(window_);
}

// A negative value leaves the bar empty: -5 is sent as 0.
void ProgressWindow::SetPercent(int percent) {
    // Past 100 (a decoder that underestimated the length) the bar stays full.
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
}

void ProgressWindow::Hide() {
    if (window_ != nullptr) {
        // The members are cleared before the window is destroyed, so messages handled during its
        // destruction already find them null. A second call, or one without a Show before it, does
        // nothing.
        const HWND window = window_;
        window_ = nullptr;
        bar_ = nullptr;
        ::DestroyWindow(window);
    }
}

LRESULT ProgressWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // Alt+F4 included: the work goes on to its end.
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace stadivox::win32
