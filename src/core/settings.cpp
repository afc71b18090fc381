#include "core/settings.h"

#include "core/ini_file.h"

namespace stadivox {

std::optional<Settings> LoadSettings(const fs::path& file) {
    if (!IsExistingFile(file)) {
        return std::nullopt;
    }
    const IniFile ini = IniFile::Load(file);
    Settings settings;
    settings.defaultDir =
        ini.ReadString(kSettingsSection, Settings::kDefaultDirKey, Settings::kDefaultDirMissing);
    settings.fmPath =
        ini.ReadString(kSettingsSection, Settings::kFMPathKey, Settings::kFMPathMissing);
    settings.playSample = ini.ReadFlag(kSettingsSection, Settings::kPlaySampleKey, true);
    settings.english = ini.ReadFlag(kSettingsSection, Settings::kEnglishKey, true);
    settings.russian = ini.ReadFlag(kSettingsSection, Settings::kRussianKey, false);
    return settings;
}

void SaveSettings(const fs::path& file, const Settings& settings) {
    IniFile ini = IniFile::Load(file);
    ini.WriteString(kSettingsSection, Settings::kDefaultDirKey, settings.defaultDir);
    ini.WriteString(kSettingsSection, Settings::kFMPathKey, settings.fmPath);
    ini.WriteFlag(kSettingsSection, Settings::kPlaySampleKey, settings.playSample);
    ini.WriteFlag(kSettingsSection, Settings::kEnglishKey, settings.english);
    ini.WriteFlag(kSettingsSection, Settings::kRussianKey, settings.russian);
    ini.Save(file);
}

}  // namespace stadivox
