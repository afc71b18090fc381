#pragma once

#include <windows.h>

#include <memory>
#include <string_view>

#include "win32/window_fonts.h"

namespace stadivox::win32 {

// A small window centred on the desktop with a smooth bar from 0 to 100 and no way to cancel or
// close it, above its owner and shown without taking the keyboard from it; a text above the bar
// when one is given.
class ProgressWindow {
public:
    ProgressWindow() = default;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow();

    void Show(HWND owner, std::string_view caption, std::string_view text = {});
    void SetPercent(int percent);
    void Hide();

    // The open window, or null.
    HWND hwnd() const { return window_; }
    HWND bar() const { return bar_; }

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    std::unique_ptr<WindowFonts> fonts_;
};

}  // namespace stadivox::win32
