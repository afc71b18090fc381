#pragma once

#include <windows.h>

namespace stadivox::win32 {

// The windows' fonts at one DPI: "MS Sans Serif" with 11-pixel characters (its TrueType
// successor where the system has it), the same in bold, and the ID dialog's 16-pixel bold label.
class WindowFonts {
public:
    explicit WindowFonts(UINT dpi);
    WindowFonts(const WindowFonts&) = delete;
    WindowFonts& operator=(const WindowFonts&) = delete;
    ~WindowFonts();

    HFONT regular() const { return regular_; }
    HFONT bold() const { return bold_; }
    HFONT idLabel() const { return idLabel_; }

private:
    HFONT regular_;
    HFONT bold_;
    HFONT idLabel_;
};

// Gives a control a font and redraws it.
void SetFont(HWND control, HFONT font);

}  // namespace stadivox::win32
