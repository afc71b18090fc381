#pragma once

#include <windows.h>

#include <commctrl.h>

#include <exception>

namespace stadivox::win32 {

// Shows what escaped a handler as the program's error box (the error's own text, the error
// icon, the program's title); the program goes on.
void ReportEscapedError(const std::exception& error) noexcept;
void ReportEscapedError() noexcept;

// Runs one handler of a window message. Nothing thrown in a handler may cross into the system's
// code that called the window procedure: it is reported and `failed` is returned instead (a
// value, never a call: the message must not be handled twice).
template <class Handler>
LRESULT Guarded(Handler&& handler, LRESULT failed) noexcept {
    try {
        return handler();
    } catch (const std::exception& error) {
        ReportEscapedError(error);
    } catch (...) {
        ReportEscapedError();
    }
    return failed;
}

// The window procedure of a class whose windows each belong to one object of `Owner`: the object
// is passed as the creation parameter and gets every message from WM_NCCREATE on through
// `LRESULT Owner::HandleMessage(HWND, UINT, WPARAM, LPARAM)`.
template <class Owner>
LRESULT CALLBACK RoutedWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return Guarded([&] { return owner->HandleMessage(window, message, wParam, lParam); }, 0);
}

// The dialog procedure of dialogs that each belong to one object of `Owner`: the object is passed
// as the creation parameter and gets every message from WM_INITDIALOG on through
// `INT_PTR Owner::HandleDialogMessage(HWND, UINT, WPARAM, LPARAM)`.
template <class Owner>
INT_PTR CALLBACK RoutedDialogProcedure(HWND dialog, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (owner == nullptr) {
        return FALSE;
    }
    return static_cast<INT_PTR>(Guarded(
        [&] {
            return static_cast<LRESULT>(
                owner->HandleDialogMessage(dialog, message, wParam, lParam));
        },
        FALSE));
}

// Registers a window class of this process once; later calls do nothing.
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background);

// Subclasses a control so that `Owner` sees its messages first through
// `LRESULT Owner::HandleControlMessage(HWND, UINT, WPARAM, LPARAM)`, which passes on what it
// does not handle with DefSubclassProc.
template <class Owner>
LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR ownerData) noexcept {
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, SubclassProcedure<Owner>, 1);
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    auto* owner = reinterpret_cast<Owner*>(ownerData);
    return Guarded([&] { return owner->HandleControlMessage(window, message, wParam, lParam); }, 0);
}

// The answer to WM_GETDLGCODE of a subclassed control that handles Enter itself: the dialog
// manager then hands Enter to the control instead of taking it as the default command.
inline LRESULT WantingEnter(HWND control, WPARAM wParam, LPARAM lParam) {
    const LRESULT code = ::DefSubclassProc(control, WM_GETDLGCODE, wParam, lParam);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    const bool enter = key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN;
    return enter ? code | DLGC_WANTMESSAGE : code;
}

template <class Owner>
void Subclass(HWND control, Owner* owner) {
    ::SetWindowSubclass(control, SubclassProcedure<Owner>, 1, reinterpret_cast<DWORD_PTR>(owner));
}

template <class Owner>
void RemoveSubclass(HWND control) {
    ::RemoveWindowSubclass(control, SubclassProcedure<Owner>, 1);
}

}  // namespace stadivox::win32
