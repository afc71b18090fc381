#include <windows.h>

#include "core/file_system.h"
#include "win32/message_box.h"

namespace stadivox {
namespace {

UINT IconFlag(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return MB_ICONINFORMATION;
        case MessageIcon::Warning:
            return MB_ICONWARNING;
        case MessageIcon::Error:
            return MB_ICONERROR;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

void WindowsMessageBox::Show(const Message& message) {
    const UINT modality = message.modality == MessageModality::TaskModal ? MB_TASKMODAL : 0;
    const std::wstring text = PathFromUtf8(message.text).wstring();
    const std::wstring caption = PathFromUtf8(message.caption).wstring();
    // The box belongs to the window the user works in, so that window is active again when the
    // box closes; the keyboard goes back to the control that had it (Wine leaves it nowhere).
    const HWND owner = ::GetActiveWindow();
    const HWND focused = ::GetFocus();
    ::MessageBoxW(owner, text.c_str(), message.caption.empty() ? nullptr : caption.c_str(),
                  MB_OK | IconFlag(message.icon) | modality);
    if (focused != nullptr && ::IsWindow(focused) && ::IsWindowVisible(focused)) {
        ::SetFocus(focused);
    } else if (owner != nullptr && ::IsWindow(owner)) {
        ::SetActiveWindow(owner);
    }
}

}  // namespace stadivox
