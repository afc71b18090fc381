#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/file_system.h"

namespace stadivox {

// The keys of the "Lang" section of a language file, in the order they are read.
enum class TextKey : std::size_t {
    GameFolderLabel,
    PlayOnClickLabel,
    WrongSoundLibrary,
    NoSoundOutput,
    GameFolderMissing,
    // Its key in the file is "_ErrorCreateDir"; a leading underscore before a capital is
    // reserved for the implementation in C++.
    SoundsFolderNotMade,
    Player,
    Team,
    InstallButton,
    ListMissing,
    IdMissing,
    CopyFailed,
    DecodingFailed,
    // The caption of the button that opens the installed chants.
    ChantsButton,
    // The installed chants window: its caption, the filter's hint, the column titles, the
    // buttons and the states a chant can be in.
    ChantsCaption,
    ChantsFilter,
    ColumnKind,
    ColumnId,
    ColumnFile,
    ColumnLength,
    ColumnState,
    PlayButton,
    RemoveButton,
    RepairButton,
    DropMissing,
    UndoButton,
    // After a repair, above the chants it left without a line.
    RepairLeftOut,
    // After a repair: %ADDED% and %REMOVED% lines, %LEFTOVERS% temporary files removed.
    RepairSummaryText,
    // The button beside the game folder that lists every game found, and its list when empty.
    GamesFound,
    NoGameFound,
    StateOk,
    StateNoListLine,
    StateNoFile,
    StateListedTwice,
    StateNameCase,
    StateNotPlayable,
    // Texts with %KIND%, %ID%, %INSTALLED%, %REPLACED% or %SKIPPED% where the values go.
    RemoveQuestionText,
    BatchKindQuestion,
    BatchProgressText,
    BatchSummaryText,
    // A WAV file the game cannot play went in converted, not copied: said after one install, and
    // above the names after a batch.
    WavConverted,
    BatchConverted,
    // The installed chants window's loudness column: its title and what it says of a chant
    // before it is measured and when it has no loudness.
    ColumnLoudness,
    LoudnessMeasuring,
    LoudnessNoSound,
    LoudnessSilent,
    LoudnessFailed,
    // The loudness target's three choices, the Level button and what it says while it works.
    TargetOff,
    TargetLufs,
    TargetGame,
    LevelButton,
    Levelling,
    // The report after levelling: %LEVELLED% (the chants that reached the target), %TARGET% and
    // %SKIPPED% where the values go, and %HELD% (the chants their true peak held below it) in
    // the report used when there are any; what the target was when it matched the game; a
    // chant the true peak ceiling held back.
    LevelSummaryText,
    LevelSummaryHeldText,
    LevelGameMedian,
    LevelTooFewChants,
    LevelHeldByPeak,
    // The file list's menu item that opens the cut and fade window, and that window: its
    // caption, the fields (in seconds), its buttons and what it shows while reading the sound.
    CutAndFade,
    ShapeCaption,
    ShapeStart,
    ShapeEnd,
    ShapeFadeIn,
    ShapeFadeOut,
    ListenButton,
    ShapeInstall,
    ShapeCancel,
    ShapeReading,
    // Why the cut and fade window cannot make a cut: %SECONDS% where the sound's length, or the
    // kept part's, goes.
    CutNegativeTime,
    CutPastTheEnd,
    CutEndBeforeStart,
    CutFadeTooLong,
    // A kind in the middle of a sentence ("the team chant 77"), where the kind column's word
    // would stand with a capital; and seconds, as the length column writes them.
    PlayerWord,
    TeamWord,
    SecondsUnit,
    // The changes the Undo button names: %KIND% and %ID% of the chant, or %COUNT% of chants.
    ChangeInstall,
    ChangeReplace,
    ChangeRemove,
    ChangeRepair,
    ChangeBatch,
    ChangeLevelOne,
    ChangeLevelMany,
    // The installed chants window's state of a chant whose WAV header disagrees with its size.
    StateSizeMismatch,
    // Why an install changed nothing: the list cannot take the chant's line; a WAV file that is
    // no chant (no sound, cut short, far larger than its sound).
    InstallListRefused,
    WavNoSound,
    WavCutShort,
    WavOversized,
    // The main window's status line after an install (%KIND% and %ID% of the chant), a batch
    // that could not run, and each change the history dropped to make room (%CHANGE%).
    StatusInstalled,
    StatusReplaced,
    StatusNotInstalled,
    StatusBatchFailed,
    HistoryFull,
    // The ID dialog's switch that says a loudness target will be applied (%TARGET%); the hint
    // beside a game folder that is no game, naming the games button (%BUTTON%).
    LevelledOnTheWayIn,
    NoGameHint,
    // Removing several chosen chants as one change: the question lists them (%CHANTS%), the
    // first ones only when there are many (then "and %COUNT% more").
    ChangeRemoveMany,
    RemoveManyQuestion,
    RemoveManyMore,
    // The installed chants window's button that empties the history, its question and report.
    ClearHistory,
    ClearHistoryQuestion,
    ClearHistoryDone,
    // Asked before a change while the latest one was stopped part-way: %CHANGE% names it.
    InterruptedQuestion,
    // Not a key: the number of keys, whatever is added above.
    Count,
};

inline constexpr std::size_t kTextKeyCount = static_cast<std::size_t>(TextKey::Count);
inline constexpr std::string_view kLanguageSection = "Lang";

std::string_view KeyName(TextKey key);

// The interface texts, each holding its built-in default until a language file supplies it.
class LanguageTexts {
public:
    LanguageTexts();

    const std::string& operator[](TextKey key) const {
        return texts_[static_cast<std::size_t>(key)];
    }
    std::string& operator[](TextKey key) { return texts_[static_cast<std::size_t>(key)]; }

    static std::string_view Default(TextKey key);

private:
    std::array<std::string, kTextKeyCount> texts_;
};

// Reads every key of the file on its own: a present key gives its value, even an empty one;
// a missing file, section or key gives the default.
LanguageTexts LoadLanguageTexts(const fs::path& languageFile);

inline constexpr std::string_view kEnglishLanguageFile = "english.lng";
inline constexpr std::string_view kRussianLanguageFile = "russian.lng";

// The language file of the chosen language in the program's folder.
fs::path LanguageFilePath(const fs::path& programFolder, bool russian);

// `text` with each of its placeholders ("%ID%") replaced by its value; a language file may leave
// any of them out.
std::string Filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace stadivox
