#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The main window's status line after the ID dialog's install of `request`: the chant installed
// (saying so when it replaced one: Undo takes it back), or not; then each change the history
// dropped to make room. Empty when nothing was tried (no ID, a source the dialog does not take).
std::optional<std::string> StatusFor(const InstallResult& result, const InstallRequest& request,
                                     bool replaced, const LanguageTexts& texts);

// What the history dropped, as the status line tells it after the change: "; the history is
// full: the ... can no longer be undone" for each; empty when it dropped nothing.
std::string HistoryDroppedText(const std::vector<std::string>& dropped, const LanguageTexts& texts);

// The message for a game folder that cannot take chants; the ID dialog is then not shown.
Message MessageFor(SoundsFolderError error, const LanguageTexts& texts);

}  // namespace stadivox
