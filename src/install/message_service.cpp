#include "message_service.h"

namespace stadivox {

void ShowText(MessageService& messages, const LanguageTexts& texts, TextKey key, MessageIcon icon) {
    messages.Show(Message{key, texts[key], icon, MessageModality::TaskModal, {}});
}

}  // namespace stadivox
