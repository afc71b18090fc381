#include "win32/encoding_progress.h"

#include <commctrl.h>

#include <algorithm>

#include "audio/decode_to_wav.h"
#include "core/window_texts.h"
#include "win32/dpi.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr wchar_t kClassName[] = L"StadivoxEncodingProgress";
// A title bar without a close box: a decoding cannot be cancelled.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;

}  // namespace

EncodingProgress::~EncodingProgress() {
    Hide();
}

std::expected<void, std::string> EncodingProgress::Decode(HWND owner, const std::string& source,
                                                          const std::string& target) {
    running_ = true;
    quit_.reset();
    auto decoded = audio::DecodeToWav(source, target, [&](int percent) {
        if (window_ == nullptr) {
            Show(owner);
        } else {
            if (const auto quit = ProcessPendingMessages(owner)) {
                quit_ = quit;
            }
            SetPosition(percent);
        }
    });
    Hide();
    running_ = false;
    if (quit_) {
        // The program was asked to end meanwhile: it ends now that the decoding is complete.
        ::PostQuitMessage(*quit_);
    }
    return decoded;
}

void EncodingProgress::Show(HWND owner) {
    RegisterWindowClass(kClassName, RoutedWindowProcedure<EncodingProgress>,
                        ::GetSysColorBrush(COLOR_BTNFACE));
    const UINT dpi = DpiOf(owner);
    const SIZE size = OuterSize(progress_layout::kClientWidth, progress_layout::kClientHeight,
                                kStyle, kExStyle, dpi);
    RECT desktop{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const int left = desktop.left + (desktop.right - desktop.left - size.cx) / 2;
    const int top = desktop.top + (desktop.bottom - desktop.top - size.cy) / 2;
    window_ =
        ::CreateWindowExW(kExStyle, kClassName, Wide(kEncodingCaption).c_str(), kStyle, left, top,
                          size.cx, size.cy, owner, nullptr, ::GetModuleHandleW(nullptr), this);
    bar_ = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 0,
                             0, window_, reinterpret_cast<HMENU>(kProgressBarId),
                             ::GetModuleHandleW(nullptr), nullptr);
    PlaceScaled(bar_, progress_layout::kBar, dpi);
    ::SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
    ::SendMessageW(bar_, PBM_SETPOS, 0, 0);
    // Shown without taking the keyboard from the ID dialog.
    ::ShowWindow(window_, SW_SHOWNA);
    ::UpdateWindow(window_);
}

void EncodingProgress::SetPosition(int percent) {
    // Past 100 (a decoder that underestimated the length) the bar stays full.
    ::SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
}

void EncodingProgress::Hide() {
    if (window_ != nullptr) {
        const HWND window = window_;
        window_ = nullptr;
        bar_ = nullptr;
        ::DestroyWindow(window);
    }
}

LRESULT EncodingProgress::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // Alt+F4 included: the decoding goes on to its end.
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace stadivox::win32
