#pragma once

#include "message_service.h"

namespace stadivox {

// The system's own message box: MessageBoxW on Windows, an equivalent QMessageBox elsewhere
// (no parent, the title Windows shows when none is given, one OK button).
class SystemMessageBox final : public MessageService {
public:
    void Show(const Message& message) override;
};

}  // namespace stadivox
