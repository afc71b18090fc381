#include "core/language_texts.h"

#include "core/ini_file.h"

namespace stadivox {
namespace {

struct TextEntry {
    std::string_view key;
    std::string_view fallback;
};

constexpr std::array<TextEntry, kTextKeyCount> kEntries = {{
    {"PathFM", "Путь к ФМ 2009"},
    {"PlaySample", "Проигрывать сэмплы"},
    {"ErrorDLL", "Загружена не верная версия BASS.DLL"},
    {"ErrorSound", "Не удалось инициализировать подсистему звука"},
    {"ErrorPathFM", "Папка то не существует! Хде твой ФМ?"},
    {"_ErrorCreateDir", "Ошика создания директории  ...\\data\\sounds\\"},
    {"Player", "Игрок"},
    {"Team", "Команда"},
    {"Button", "Я уверен! Фпирёт!"},
    {"ErrorFile", "match_sounds.cfg не найден или не верно указан путь установки ФМ 2009"},
    {"IDNIL", "А ID за тебя кто вбивать будет???"},
    {"ErrorCopy", "Какая-то фигня, не копируется =( !"},
    {"ErrorToWaw", "Какая-то фигня, не могу перекодировать в wav =( !"},
    {"Chants", "Кричалки..."},
}};

}  // namespace

std::string_view KeyName(TextKey key) {
    return kEntries[static_cast<std::size_t>(key)].key;
}

std::string_view LanguageTexts::Default(TextKey key) {
    return kEntries[static_cast<std::size_t>(key)].fallback;
}

LanguageTexts::LanguageTexts() {
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        texts_[i] = kEntries[i].fallback;
    }
}

LanguageTexts LoadLanguageTexts(const fs::path& languageFile) {
    const IniFile file = IniFile::Load(languageFile);
    LanguageTexts texts;
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        const auto key = static_cast<TextKey>(i);
        texts[key] = file.ReadString(kLanguageSection, KeyName(key), LanguageTexts::Default(key));
    }
    return texts;
}

fs::path LanguageFilePath(const fs::path& programFolder, bool russian) {
    return programFolder / PathFromUtf8(russian ? kRussianLanguageFile : kEnglishLanguageFile);
}

}  // namespace stadivox
