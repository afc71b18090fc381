#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/chants_table.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "audio/chant_levelling.h"
#include "audio/shaped_source.h"
#include "core/chant_catalogue.h"
#include "core/chant_install.h"
#include "core/install_many.h"
#include "core/settings.h"

namespace stadivox {

// What the windows of both shells share about loudness: measuring the installed chants aside,
// the Level button's work and its report, and levelling a chant on its way in from the ID
// dialog. Everything here that runs on a worker thread returns its failures as values.

// The target of the player's setting; empty while it is off.
std::optional<LoudnessTarget> TargetOf(const LoudnessSetting& setting);

// An installed chant measured as the loudness column shows it.
ChantLoudness MeasureForTable(const GameFolder& game, const CatalogueChant& chant);

// Measures every chant of a catalogue that has a file the game plays, one after another on a
// worker thread, so that the window that shows them stays responsive. Each measure is kept for
// the window's thread to take, and `ready` is called on the worker after each (the window posts
// itself a note there). Destroying the survey stops it after the chant being measured.
class LoudnessSurvey {
public:
    struct Measured {
        std::size_t chant = 0;  // its index in the catalogue
        ChantLoudness loudness;
    };

    LoudnessSurvey(GameFolder game, const Catalogue& catalogue, std::function<void()> ready);
    LoudnessSurvey(const LoudnessSurvey&) = delete;
    LoudnessSurvey& operator=(const LoudnessSurvey&) = delete;
    ~LoudnessSurvey();

    // The measures made since the last call, in the order they were made.
    std::vector<Measured> Take();
    // Whether every chant has been measured (the last ones may still wait to be taken).
    bool Finished() const { return finished_; }

private:
    std::mutex mutex_;
    std::vector<Measured> measured_;
    std::atomic<bool> finished_ = false;
    std::jthread worker_;
};

// What the Level button did: the target it levelled to, and each chant levelled or skipped.
struct LevelOutcome {
    audio::ResolvedLoudness target;
    audio::LevelResult result;
};

// Brings the chosen chants of the catalogue (their indexes; all its chants with a file when none
// is chosen) to the target, as one change of the game's history. A chosen chant without a file
// the game plays is skipped, with the words of the loudness column. Meant for a
// worker thread: nothing is thrown.
std::expected<LevelOutcome, std::string> LevelChosenChants(const GameFolder& game,
                                                           const Catalogue& catalogue,
                                                           const std::vector<std::size_t>& chosen,
                                                           const LoudnessTarget& target,
                                                           const LanguageTexts& texts);

// The box after levelling: how many were levelled to which target, how many skipped, then a
// line for each chant; a warning when a chant was skipped or held below the target by the true
// peak ceiling.
Message LevelEndMessage(const std::expected<LevelOutcome, std::string>& outcome,
                        const LanguageTexts& texts);

// Whether the ID dialog levels this install on its way in: the setting is on and the install
// would read the source at all (an ID, a game with its list, a name the confirm action takes, a
// regular file); otherwise the install goes as it always has and says what it always said.
bool LevelsOnTheWayIn(const InstallRequest& request, const LoudnessSetting& setting);

// What the ID dialog and a drop say while the setting levels every install on its way in:
// "Levelled to -16.0 LUFS on the way in"; empty while it is off.
std::optional<std::string> OnTheWayInText(const LoudnessSetting& setting,
                                          const LanguageTexts& texts);

// The source decoded and levelled to the target into a temporary WAV file for the install to
// copy; empty when the source is silent (nothing to level: it goes in as it is). A source that
// cannot be decoded fails as a decoding does. Meant for a worker thread: nothing is thrown.
std::expected<std::optional<audio::ShapedSource>, InstallFailure> LevelSource(
    const GameFolder& game, const std::string& source, const LoudnessTarget& target);

// Dropped files levelled to the setting on their way in, as the ID dialog levels one chant: each
// item brought to the target (the game's median told once for the whole batch). The plan as it
// was while the setting is off.
// One chant installed from the ID dialog, levelled on its way in when the setting asks: `aside`
// runs the levelling off the window's thread (the window shows its progress meanwhile), then the
// installer copies the levelled WAV file; `decode` is the window's decoding road otherwise.
InstallResult InstallLevelledBySetting(
    InstallRequest request, const LoudnessSetting& setting,
    const std::function<void(const std::function<void()>&)>& aside, const ChantDecoder& decode);

BatchPlan LevelledBySetting(BatchPlan plan, const LoudnessSetting& setting);

}  // namespace stadivox
