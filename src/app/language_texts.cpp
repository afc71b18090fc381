#include "app/language_texts.h"

#include <algorithm>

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
    {"ChantsCaption", "Установленные кричалки"},
    {"ChantsFilter", "Фильтр"},
    {"ColumnKind", "Чья"},
    {"ColumnId", "ID"},
    {"ColumnFile", "Файл"},
    {"ColumnLength", "Длина"},
    {"ColumnState", "Состояние"},
    {"PlayChant", "Слушать"},
    {"RemoveChant", "Удалить..."},
    {"RepairChants", "Починить"},
    {"DropMissing", "и убрать строки без файла"},
    {"UndoChange", "Отменить"},
    {"RepairLeftOut", "Эти кричалки остались без строки в списке: игра не сможет их сыграть."},
    {"RepairSummary",
     "Строк добавлено в список игры: %ADDED%, удалено: %REMOVED%; оставшихся временных файлов "
     "удалено: %LEFTOVERS%"},
    {"GamesFound", "Найденные игры..."},
    {"NoGameFound", "Игра не найдена"},
    {"StateOk", "в порядке"},
    {"StateNoListLine", "нет строки в списке"},
    {"StateNoFile", "нет файла"},
    {"StateListedTwice", "в списке дважды"},
    {"StateNameCase", "имя файла в другом регистре"},
    {"StateNotPlayable", "не WAV-файл, который играет игра"},
    {"RemoveQuestion", "Удалить кричалку (%KIND%) %ID%: её файл и её строку в списке игры?"},
    {"BatchKindQuestion", "Чьи кричалки в файлах, названных одним ID?"},
    {"BatchProgress", "Установка кричалок..."},
    {"BatchSummary", "Установлено: %INSTALLED%, заменено: %REPLACED%, пропущено: %SKIPPED%"},
    {"WavConverted",
     "Этот WAV-файл игра не сыграет как есть: кричалка перекодирована в 16-битный PCM."},
    {"BatchConverted", "Эти WAV-файлы игра не сыграет как есть, их кричалки перекодированы:"},
    {"ColumnLoudness", "Громкость"},
    {"LoudnessMeasuring", "измеряется..."},
    {"LoudnessNoSound", "нет WAV-файла, который играет игра"},
    {"LoudnessSilent", "тишина"},
    {"LoudnessFailed", "не удалось измерить"},
    {"TargetOff", "Громкость как есть"},
    {"TargetLufs", "Громкость в LUFS:"},
    {"TargetGame", "Громкость кричалок игры"},
    {"LevelButton", "Выровнять"},
    {"Levelling", "Выравнивание..."},
    {"LevelSummary", "Выровнено до %TARGET%: %LEVELLED%, пропущено: %SKIPPED%"},
    {"LevelSummaryHeld",
     "Выровнено до %TARGET%: %LEVELLED%, оставлено тише цели из-за истинного пика: %HELD%, "
     "пропущено: %SKIPPED%"},
    {"LevelGameMedian", "медиана громкости кричалок игры"},
    {"LevelTooFewChants",
     "в игре слишком мало кричалок, чтобы узнать их громкость: взято -16 LUFS"},
    {"LevelHeldByPeak", "оставлена тише цели: её истинный пик не выше -1 dBTP"},
    {"CutAndFade", "Обрезка и затухание..."},
    {"ShapeCaption", "Обрезка и затухание"},
    {"ShapeStart", "Начало, с"},
    {"ShapeEnd", "Конец, с"},
    {"ShapeFadeIn", "Нарастание, с"},
    {"ShapeFadeOut", "Затухание, с"},
    {"ListenButton", "Прослушать"},
    {"ShapeInstall", "Установить..."},
    {"ShapeCancel", "Отмена"},
    {"ShapeReading", "Чтение звука..."},
    {"CutNegativeTime", "Время не может быть меньше нуля секунд"},
    {"CutPastTheEnd", "Звук длится %SECONDS% с: здесь его не обрезать"},
    {"CutEndBeforeStart", "Конец должен быть после начала"},
    {"CutFadeTooLong", "Затухание не может быть длиннее кричалки (%SECONDS% с)"},
    {"PlayerWord", "игрок"},
    {"TeamWord", "команда"},
    {"SecondsUnit", "с"},
    {"ChangeInstall", "установку: %KIND% %ID%"},
    {"ChangeReplace", "замену: %KIND% %ID%"},
    {"ChangeRemove", "удаление: %KIND% %ID%"},
    {"ChangeRepair", "исправление"},
    {"ChangeBatch", "установку %COUNT% кричалок"},
    {"ChangeLevelOne", "выравнивание: %KIND% %ID%"},
    {"ChangeLevelMany", "выравнивание %COUNT% кричалок"},
    {"StateSizeMismatch", "заголовок не сходится с размером файла"},
    {"InstallListRefused",
     "Кричалка не установлена: в список звуков игры нельзя добавить её строку, поэтому ничего не "
     "изменено."},
    {"WavNoSound", "В этом WAV-файле нет звука: ничего не установлено."},
    {"WavCutShort",
     "Этот WAV-файл обрезан: в нём меньше звука, чем сказано в его заголовке. Ничего не "
     "установлено."},
    {"WavOversized",
     "Этот WAV-файл намного больше своего звука: кричалкой он быть не может. Ничего не "
     "установлено."},
    {"StatusInstalled", "Установлено: %KIND% %ID%"},
    {"StatusReplaced",
     "Установлено: %KIND% %ID% (заменена прежняя кричалка; «Отменить» в окне кричалок вернёт её)"},
    {"StatusNotInstalled", "Не установлено: %KIND% %ID%"},
    {"StatusBatchFailed", "Ничего не установлено"},
    {"HistoryFull", "история заполнена: «%CHANGE%» больше нельзя отменить"},
    {"LevelledOnTheWayIn", "Громкость при установке: %TARGET%"},
    {"NoGameHint", "Игра не найдена: поищите снова кнопкой %BUTTON%"},
    {"ChangeRemoveMany", "удаление кричалок (%COUNT%)"},
    {"RemoveManyQuestion",
     "Удалить кричалки (%COUNT%), их файлы и их строки в списке игры, одним изменением: %CHANTS%?"},
    {"RemoveManyMore", "и ещё %COUNT%"},
    {"ClearHistory", "Очистить историю..."},
    {"ClearHistoryQuestion",
     "Удалить из истории изменения (%COUNT%)? Отменить их будет уже нельзя; кричалки останутся как "
     "есть."},
    {"ClearHistoryDone", "Удалено изменений из истории: %COUNT%."},
    {"InterruptedQuestion",
     "Сначала завершите или отмените прерванное изменение (%CHANGE%): оно остановилось на полпути, "
     "и поверх него ничего не меняется. Отменить его сейчас?"},
}};
// A key added to TextKey without its entry would leave an empty name at the table's end.
static_assert(std::ranges::none_of(kEntries, [](const TextEntry& entry) {
    return entry.key.empty() || entry.fallback.empty();
}));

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

std::string Filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (const auto& [placeholder, value] : values) {
            if (text.substr(at).starts_with(placeholder)) {
                filled += value;
                at += placeholder.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            filled += text[at++];
        }
    }
    return filled;
}

}  // namespace stadivox
