/*
 * Turns the saved settings into the state a run starts with, and the state it ends with back into
 * the settings file. The two halves meet in gameFolderIsLastResort: reading sets it, and
 * EndStateToSave looks at it before SaveEndState writes. The message for a missing sound output
 * reads the settings by itself, since it is needed before there is any start-up state.
 */
#include "app/start_up.h"

namespace stadivox {

fs::path SettingsFile(const fs::path& settingsFolder) {
    return settingsFolder / PathFromUtf8(kSettingsFile);
}

StartUpState ReadStartUpState(const fs::path& settingsFolder, const GameRegistry& registry) {
    StartUpState state;
    if (const auto settings = LoadSettings(SettingsFile(settingsFolder))) {
        state.savedFolder = settings->savedFolder;
        state.gameFolder = settings->gameFolder;
        state.playOnClick = settings->playOnClick;
        state.english = settings->english;
        state.russian = settings->russian;
        state.loudness = settings->loudness;
    }
    // A settings file with an empty game folder leads to the same lookup as no file at all. The
    // flag is set only when the fallback equals the last resort, so any other fallback counts as a
    // real folder.
    if (state.gameFolder.empty()) {
        if (auto keys = FolderOfGameKeys(registry)) {
            state.gameFolder = std::move(*keys);
        } else {
            state.gameFolder = registry.Fallback();
            state.gameFolderIsLastResort = state.gameFolder == registry.LastResort();
        }
    }
    return state;
}

Settings EndStateToSave(Settings end, const StartUpState& start) {
    // Comparing with the starting folder tells an untouched last resort from a folder picked
    // during the run, which is saved as usual.
    if (start.gameFolderIsLastResort && end.gameFolder == start.gameFolder) {
        end.keepSavedGameFolder = true;
    }
    return end;
}

std::optional<Message> SaveEndState(const fs::path& settingsFolder, const Settings& state) {
    const fs::path file = SettingsFile(settingsFolder);
    // A user's configuration folder may not exist yet; a failure shows when the file is written.
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    try {
        SaveSettings(file, state);
    } catch (const FileSystemError&) {
        return Message{std::nullopt, "Unable to write to " + Utf8FromPath(file) + ".",
                       MessageIcon::Error, MessageModality::TaskModal, kApplicationTitle};
    }
    return std::nullopt;
}

Message NoSoundOutputMessage(const fs::path& settingsFolder, const fs::path& programFolder) {
    Message message = NoSoundOutputMessage();
    // No window and no texts exist yet, but the player who chose English is told in English.
    if (const auto settings = LoadSettings(SettingsFile(settingsFolder))) {
        // Only the two switches matter to UsesRussianTexts, so the rest stays at its defaults.
        StartUpState named;
        named.english = settings->english;
        named.russian = settings->russian;
        message.text = LoadLanguageTexts(
            LanguageFilePath(programFolder, named.UsesRussianTexts()))[TextKey::NoSoundOutput];
    }
    return message;
}

Message NoSoundOutputMessage() {
    const LanguageTexts builtIn;
    return Message{TextKey::NoSoundOutput,
                   builtIn[TextKey::NoSoundOutput],
                   MessageIcon::Error,
                   MessageModality::ApplicationModal,
                   {}};
}

}  // namespace stadivox
