#pragma once

#include <optional>
#include <string>

#include "app/language_texts.h"

namespace stadivox {

// The title of the program's own windows and of the boxes that show a system error.
inline constexpr char kApplicationTitle[] = "Stadivox";

enum class MessageIcon { Information, Warning, Error };

// Task-modal boxes block the program's own windows only; the start-up failures use
// application-modal ones because no window of the program exists yet.
enum class MessageModality { TaskModal, ApplicationModal };

struct Message {
    std::optional<TextKey> key;  // the language text shown, if it is one
    std::string text;
    MessageIcon icon = MessageIcon::Information;
    MessageModality modality = MessageModality::TaskModal;
    std::string caption;  // empty: the system's own title

    bool operator==(const Message&) const = default;
};

// The current text of `key` in a task-modal box with the system's title.
Message TextMessage(const LanguageTexts& texts, TextKey key, MessageIcon icon);

// Shows a message box with one OK button and returns when it is closed. The programs show the
// system's box; tests record what would have been shown.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void Show(const Message& message) = 0;
};

}  // namespace stadivox
