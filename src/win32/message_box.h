#pragma once

#include "app/message.h"

namespace stadivox {

// The system's own message box on Windows: MessageBoxW owned by the thread's active window (none
// before the program has one), the caption given or the system's own title, one OK button and
// the icon asked for. The keyboard returns to where it was when the box closes.
class WindowsMessageBox final : public MessageService {
public:
    void Show(const Message& message) override;
};

}  // namespace stadivox
