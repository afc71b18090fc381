#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox {

inline constexpr std::string_view kSettingsFile = "settings.ini";
inline constexpr std::string_view kSettingsSection = "Settings";

// The user's last state, in section "Settings" of settings.ini beside the program.
struct Settings {
    // Key, and the value taken when the key is missing.
    static constexpr std::string_view kDefaultDirKey = "DefaultDir";
    static constexpr std::string_view kDefaultDirMissing = "Not found DefaultDir";
    static constexpr std::string_view kFMPathKey = "FMPath";
    static constexpr std::string_view kFMPathMissing = "Not found FM Patch";
    static constexpr std::string_view kPlaySampleKey = "PlaySample";
    static constexpr std::string_view kEnglishKey = "English";
    static constexpr std::string_view kRussianKey = "Russian";

    std::string defaultDir{kDefaultDirMissing};  // the folder list's current folder
    std::string fmPath{kFMPathMissing};          // the game folder
    bool playSample = true;                      // play a file on a single click
    bool english = true;
    bool russian = false;
};

// Empty when the file does not exist: the windows then keep their designed states.
std::optional<Settings> LoadSettings(const fs::path& file);

// Writes the five keys and keeps every other line; replaces the file in one step. Throws
// FileSystemError when it cannot be written.
void SaveSettings(const fs::path& file, const Settings& settings);

}  // namespace stadivox
