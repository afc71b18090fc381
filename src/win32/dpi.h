#pragma once

#include <windows.h>

namespace stadivox::win32 {

// Every size and position of the windows is designed in pixels at 96 dots per inch and scaled
// to the DPI of the monitor the window is on.
inline constexpr UINT kDesignDpi = 96;

struct DesignedRect {
    int left;
    int top;
    int width;
    int height;
};

inline int Scale(int designed, UINT dpi) {
    return ::MulDiv(designed, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// The window's DPI where the system tells it per monitor (Windows 10 1607 and later), else the
// system's.
UINT DpiOf(HWND window);
UINT SystemDpi();

// Places a child window at its designed rectangle, scaled.
void PlaceScaled(HWND child, const DesignedRect& designed, UINT dpi);

// The outer size of a window whose client area is `clientWidth` by `clientHeight` at `dpi`.
SIZE OuterSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

// Where a window of `size` designed to open at `position` opens whole within `area` (a monitor's
// work area): moved left and up as far as needed, never past the area's left and top edges.
POINT PositionWithin(POINT position, SIZE size, const RECT& area);
// The same within the work area of the monitor nearest to `position`.
POINT PositionOnMonitor(POINT position, SIZE size);

}  // namespace stadivox::win32
