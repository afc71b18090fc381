#pragma once

#include "core/message.h"

namespace stadivox {

// The system's own message box on Windows: MessageBoxW with no owner, the caption given or the
// system's own title, one OK button and the icon asked for.
class WindowsMessageBox final : public MessageService {
public:
    void Show(const Message& message) override;
};

}  // namespace stadivox
