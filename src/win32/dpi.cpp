#include "win32/dpi.h"

#include <algorithm>

namespace stadivox::win32 {
namespace {

// The per-monitor calls exist from Windows 10 1607 on; older systems have one DPI for all.
template <class Function>
Function User32Function(const char* name) {
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

}  // namespace

UINT SystemDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT DpiOf(HWND window) {
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return dpi;
        }
    }
    return SystemDpi();
}

void PlaceScaled(HWND child, const DesignedRect& designed, UINT dpi) {
    ::SetWindowPos(child, nullptr, Scale(designed.left, dpi), Scale(designed.top, dpi),
                   Scale(designed.width, dpi), Scale(designed.height, dpi),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
    static const auto adjustForDpi =
        User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, Scale(clientWidth, dpi), Scale(clientHeight, dpi)};
    if (adjustForDpi != nullptr) {
        adjustForDpi(&rect, style, FALSE, exStyle, dpi);
    } else {
        ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

POINT PositionWithin(POINT position, SIZE size, const RECT& area) {
    const auto fit = [](LONG start, LONG length, LONG low, LONG high) {
        return std::max(low, std::min(start, high - length));
    };
    return {fit(position.x, size.cx, area.left, area.right),
            fit(position.y, size.cy, area.top, area.bottom)};
}

POINT PositionOnMonitor(POINT position, SIZE size) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromPoint(position, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return position;
    }
    return PositionWithin(position, size, monitor.rcWork);
}

}  // namespace stadivox::win32
