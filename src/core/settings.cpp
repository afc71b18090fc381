#include "core/settings.h"

#include <charconv>

#include "core/chant_shape.h"
#include "core/ini_file.h"

namespace stadivox {

std::optional<double> ParseLufs(std::string_view text) {
    const auto target = ParseLoudnessTarget(text);
    if (!target || !target->lufs) {
        return std::nullopt;
    }
    return target->lufs;
}

std::optional<LoudnessSetting> ParseLoudnessSetting(std::string_view text) {
    if (text.empty()) {
        return LoudnessSetting{};
    }
    const auto target = ParseLoudnessTarget(text);
    if (!target) {
        return std::nullopt;
    }
    if (!target->lufs) {
        return LoudnessSetting{LoudnessMode::Game, LoudnessSetting{}.lufs};
    }
    return LoudnessSetting{LoudnessMode::Lufs, *target->lufs};
}

std::string LoudnessSettingText(const LoudnessSetting& setting) {
    switch (setting.mode) {
        case LoudnessMode::Off:
            return {};
        case LoudnessMode::Game:
            return "game";
        case LoudnessMode::Lufs: {
            // The shortest decimals that read back as the same number.
            char text[64];
            const auto written =
                std::to_chars(text, text + sizeof text, setting.lufs, std::chars_format::fixed);
            return std::string(text, written.ptr);
        }
    }
    return {};
}

std::optional<Settings> LoadSettings(const fs::path& file) {
    if (!IsExistingFile(file)) {
        return std::nullopt;
    }
    const IniFile ini = IniFile::Load(file);
    Settings settings;
    settings.savedFolder =
        ini.ReadString(kSettingsSection, Settings::kSavedFolderKey, Settings::kSavedFolderMissing);
    settings.gameFolder =
        ini.ReadString(kSettingsSection, Settings::kGameFolderKey, Settings::kGameFolderMissing);
    settings.playOnClick = ini.ReadFlag(kSettingsSection, Settings::kPlayOnClickKey, true);
    settings.english = ini.ReadFlag(kSettingsSection, Settings::kEnglishKey, true);
    settings.russian = ini.ReadFlag(kSettingsSection, Settings::kRussianKey, false);
    settings.loudness =
        ParseLoudnessSetting(ini.ReadString(kSettingsSection, Settings::kLoudnessKey, ""))
            .value_or(LoudnessSetting{});
    return settings;
}

void SaveSettings(const fs::path& file, const Settings& settings) {
    IniFile ini = IniFile::Load(file);
    ini.WriteString(kSettingsSection, Settings::kSavedFolderKey, settings.savedFolder);
    if (!settings.keepSavedGameFolder) {
        ini.WriteString(kSettingsSection, Settings::kGameFolderKey, settings.gameFolder);
    }
    ini.WriteFlag(kSettingsSection, Settings::kPlayOnClickKey, settings.playOnClick);
    ini.WriteFlag(kSettingsSection, Settings::kEnglishKey, settings.english);
    ini.WriteFlag(kSettingsSection, Settings::kRussianKey, settings.russian);
    if (settings.loudness.mode != LoudnessMode::Off ||
        ini.Read(kSettingsSection, Settings::kLoudnessKey)) {
        ini.WriteString(kSettingsSection, Settings::kLoudnessKey,
                        LoudnessSettingText(settings.loudness));
    }
    ini.Save(file);
}

}  // namespace stadivox
