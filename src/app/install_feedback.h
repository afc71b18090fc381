#pragma once

#include <optional>

#include "app/language_texts.h"
#include "app/message.h"
#include "core/chant_install.h"
#include "core/game_folder.h"

namespace stadivox {

// What the ID dialog does after an installation: the message it shows, if any, and whether it
// closes (which clears the ID) or stays open with the ID as typed.
struct InstallFeedback {
    std::optional<Message> message;
    bool closesDialog = false;

    bool operator==(const InstallFeedback&) const = default;
};

InstallFeedback FeedbackFor(const InstallResult& result, const LanguageTexts& texts);

// The message for a game folder that cannot take chants; the ID dialog is then not shown.
Message MessageFor(SoundsFolderError error, const LanguageTexts& texts);

}  // namespace stadivox
