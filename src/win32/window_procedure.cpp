#include "win32/window_procedure.h"

#include "win32/message_box.h"

namespace stadivox::win32 {
namespace {

void ShowError(const char* text) noexcept {
    try {
        WindowsMessageBox().Show(Message{std::nullopt, std::string(text), MessageIcon::Error,
                                         MessageModality::TaskModal, kApplicationTitle});
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

}  // namespace

void ReportEscapedError(const std::exception& error) noexcept {
    ShowError(error.what());
}

void ReportEscapedError() noexcept {
    ShowError("Unknown error.");
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The program's own icon (resource 1) in the title bar and the task bar.
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    ::RegisterClassExW(&windowClass);
}

}  // namespace stadivox::win32
