#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "win32/window_fonts.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {

// What the program's own modal windows (the installed chants window, the cut and fade window)
// share: a sizable window of a class of its own, centred over its owner, shown modally with the
// owner disabled until it closes, laid out anew as it is sized, and gone with its owner.
class ModalWindow {
public:
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

    HWND hwnd() const { return window_; }
    HWND Control(int id) const { return ::GetDlgItem(window_, id); }
    bool IsShown() const { return showing_; }

protected:
    // `smallest`: the least size it may be dragged to, in pixels at 96 DPI.
    ModalWindow(HWND owner, SIZE smallest);
    virtual ~ModalWindow() = default;

    // Creates the window, its messages routed to `self` (whose HandleMessage ends with
    // HandleFrameMessage), with the client area of the designed size.
    template <class Owner>
    void Create(Owner* self, const wchar_t* className, const std::string& caption, int clientWidth,
                int clientHeight) {
        RegisterWindowClass(className, RoutedWindowProcedure<Owner>,
                            ::GetSysColorBrush(COLOR_BTNFACE));
        CreateCentred(className, caption, clientWidth, clientHeight, self);
    }
    // Shows the window with the focus on `focus` and returns when it is closed; the owner is
    // enabled again before the window hides, so that it becomes the active window.
    void RunModal(HWND focus);
    // The messages such a window answers alike: its size (the layout, the smallest size), a
    // close, and its end with the owner; the rest go to the system's default.
    LRESULT HandleFrameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Places the controls in the client area, once they are made (fonts_ is set).
    virtual void Layout() = 0;
    // Moves a control to its place in the client area; a window too small for it leaves it no
    // room rather than a negative size.
    static void Place(HWND control, int left, int top, int width, int height);

    HWND owner_;
    HWND window_ = nullptr;
    UINT dpi_;
    std::unique_ptr<WindowFonts> fonts_;
    bool showing_ = false;

private:
    void CreateCentred(const wchar_t* className, const std::string& caption, int clientWidth,
                       int clientHeight, void* self);

    SIZE smallest_;
};

}  // namespace stadivox::win32
