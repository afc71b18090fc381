#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox {

inline constexpr std::string_view kSettingsFile = "settings.ini";
inline constexpr std::string_view kSettingsSection = "Settings";

// The loudness chants are brought to on their way into the game and by the Level button of the
// installed chants window: off (chants go in as they are), a number of LUFS, or the median of
// the chants the game holds.
enum class LoudnessMode { Off, Lufs, Game };

// The quietest target a player may ask for; a target is always below 0 LUFS.
inline constexpr double kQuietestLoudness = -70.0;

struct LoudnessSetting {
    LoudnessMode mode = LoudnessMode::Off;
    double lufs = -16.0;  // the number, when the mode is Lufs

    bool operator==(const LoudnessSetting&) const = default;
};

// A number of LUFS from kQuietestLoudness to below zero, as ParseLoudnessTarget reads it; empty
// for anything else ("game" included).
std::optional<double> ParseLufs(std::string_view text);

// The setting as settings.ini spells it: empty (off), "game", or a number of LUFS ("-16",
// "-14.5"); empty for a spelling that is none of these.
std::optional<LoudnessSetting> ParseLoudnessSetting(std::string_view text);
std::string LoudnessSettingText(const LoudnessSetting& setting);

// The user's last state, in section "Settings" of settings.ini beside the program.
struct Settings {
    // Key, and the value taken when the key is missing.
    static constexpr std::string_view kSavedFolderKey = "DefaultDir";
    static constexpr std::string_view kSavedFolderMissing = "Not found DefaultDir";
    static constexpr std::string_view kGameFolderKey = "FMPath";
    static constexpr std::string_view kGameFolderMissing = "Not found FM Patch";
    static constexpr std::string_view kPlayOnClickKey = "PlaySample";
    static constexpr std::string_view kEnglishKey = "English";
    static constexpr std::string_view kRussianKey = "Russian";
    // Absent or empty while the loudness is off; a value that is no setting reads as off.
    static constexpr std::string_view kLoudnessKey = "Loudness";

    std::string savedFolder{kSavedFolderMissing};  // the folder list's current folder
    std::string gameFolder{kGameFolderMissing};    // the game folder
    bool playOnClick = true;                       // play a file on a single click
    bool english = true;
    bool russian = false;
    LoudnessSetting loudness;
    // Saving leaves the file's game folder as it is: the program's own last resort was shown,
    // not a folder the user chose.
    bool keepSavedGameFolder = false;
};

// Empty when the file does not exist: the windows then keep their designed states.
std::optional<Settings> LoadSettings(const fs::path& file);

// Writes the five keys, and the loudness key when the loudness is on or the file holds the key
// already (a file of a player who never chose a loudness stays as it was), and keeps every
// other line; replaces the file in one step. Throws FileSystemError when it cannot be written.
void SaveSettings(const fs::path& file, const Settings& settings);

}  // namespace stadivox
