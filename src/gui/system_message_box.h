#pragma once

#include "app/message.h"

namespace stadivox::qt {

// The message box of the Linux program: a QMessageBox made to look as the Windows one does (no
// parent, the title Windows shows when none is given, one OK button, application-modal).
class SystemMessageBox final : public MessageService {
public:
    void Show(const Message& message) override;
};

}  // namespace stadivox::qt
