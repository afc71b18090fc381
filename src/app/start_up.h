#pragma once

#include <optional>
#include <string>

#include "app/message.h"
#include "core/file_system.h"
#include "core/game_folder_lookup.h"
#include "core/settings.h"

namespace stadivox {

// What the main window starts with, taken in the order the program has always taken it: the
// saved settings, then the game's registry keys when the settings give no game folder (where
// neither key opens, the registry's fallback: with SystemGameRegistry() the first game found
// where players keep it), then the language that the English switch chooses.
struct StartUpState {
    // The saved folder list folder; empty without a settings file.
    std::optional<std::string> savedFolder;
    std::string gameFolder;
    // Whether gameFolder is only the registry's last resort, no game: the settings named none,
    // the keys none, and no game was found.
    bool gameFolderIsLastResort = false;
    bool playOnClick = true;
    bool english = true;
    bool russian = false;
    // Whether and how chants are levelled on their way in and by the Level button.
    LoudnessSetting loudness;

    // The language switches are one group: with both set, Russian (set last) stays checked. The
    // Russian texts are loaded whenever English does not stay checked, even with neither on.
    bool UsesRussianTexts() const { return russian || !english; }
    // Whether the English switch is still checked once both have been set.
    bool EnglishStaysChecked() const { return english && !russian; }
};

fs::path SettingsFile(const fs::path& settingsFolder);

StartUpState ReadStartUpState(const fs::path& settingsFolder, const GameRegistry& registry);

// Saves the state the program ends with into the settings file; the message to show when the
// file cannot be written.
std::optional<Message> SaveEndState(const fs::path& settingsFolder, const Settings& state);

// The state to save at the end of a run that started with `start`: a game folder that is still
// the last resort the program showed itself (the user neither typed nor chose it) is not saved
// as if chosen, so that the keys and the places players keep the game are asked again next time.
Settings EndStateToSave(Settings end, const StartUpState& start);

// The box shown when there is no audio output at start-up: no window exists yet, so it is
// application-modal, with the built-in text.
Message NoSoundOutputMessage();
// The same box in the language the saved settings name, from that language's file; with no
// settings file, the built-in text as above.
Message NoSoundOutputMessage(const fs::path& settingsFolder, const fs::path& programFolder);

}  // namespace stadivox
