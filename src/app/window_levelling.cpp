/*
 * Measures installed chants for the loudness column, levels chosen ones on request, and levels
 * sounds on their way into the game. A LoudnessTarget either carries a number or leaves it to be
 * worked out from the game's own chants; audio::ResolveLoudness settles it before a chant or a
 * single source is levelled, while a batch plan only notes the wish on its items. Work meant for a
 * worker thread hands a std::exception back as a value, which the caller can show. The survey
 * shares one list between its worker and the window's thread, guarded by a mutex.
 */
#include "app/window_levelling.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "app/chant_texts.h"
#include "core/chant_source.h"

namespace stadivox {
namespace {

// Not printf: the Qt program sets the user's locale, which may write "1,5".
std::string Lufs(double lufs) {
    char text[32];
    // Fixed notation with one decimal, so -16 reads "-16.0 LUFS". to_chars writes no terminating
    // zero, which is why the string is built from the two pointers.
    const auto end = std::to_chars(text, text + sizeof text, lufs, std::chars_format::fixed, 1);
    return std::string(text, end.ptr) + " LUFS";
}

std::string Named(const ChantRef& chant, const LanguageTexts& texts) {
    return KindText(chant.kind, texts) + " " + chant.id;
}

// Both values are needed for a measure: with either one missing the chant counts as silent, and
// the dereferences below are reached only when both are there.
ChantLoudness FromMeasure(const audio::Loudness& loudness) {
    if (!loudness.integrated || !loudness.truePeak) {
        return {ChantLoudness::State::Silent};
    }
    return {ChantLoudness::State::Measured, *loudness.integrated, *loudness.truePeak};
}

}  // namespace

// An empty result and an empty LoudnessTarget mean different things: the first is no levelling at
// all, the second is levelling to a loudness still to be found from the game. Callers must test
// the optional before they look at lufs.
std::optional<LoudnessTarget> TargetOf(const LoudnessSetting& setting) {
    switch (setting.mode) {
        case LoudnessMode::Off:
            return std::nullopt;
        case LoudnessMode::Lufs:
            return LoudnessTarget{setting.lufs};
        case LoudnessMode::Game:
            return LoudnessTarget{};
    }
    return std::nullopt;
}

ChantLoudness MeasureForTable(const GameFolder& game, const CatalogueChant& chant) {
    if (!HasPlayableFile(chant)) {
        return {ChantLoudness::State::NoSound};
    }
    try {
        // An empty answer and a thrown exception both end as Failed, which keeps them apart from
        // NoSound (no playable file) and Silent (read, but without a loudness).
        const auto loudness = audio::MeasureInstalledChant(game, chant);
        return loudness ? FromMeasure(*loudness) : ChantLoudness{ChantLoudness::State::Failed};
    } catch (const std::exception&) {
        // Out of memory for a huge file, say: the column says it could not be measured.
        return {ChantLoudness::State::Failed};
    }
}

// The worker owns its copies of the game folder, the chants and the callback, so the catalogue may
// change or go away meanwhile. It starts during construction and uses the mutex, the list and the
// flag at once; worker_ must therefore stay the last member, after all three.
LoudnessSurvey::LoudnessSurvey(GameFolder game, const Catalogue& catalogue,
                               std::function<void()> ready)
    : worker_([this, game = std::move(game), chants = catalogue.chants,
               ready = std::move(ready)](std::stop_token stop) {
          for (std::size_t i = 0; i < chants.size() && !stop.stop_requested(); ++i) {
              if (!HasPlayableFile(chants[i])) {
                  continue;
              }
              const ChantLoudness loudness = MeasureForTable(game, chants[i]);
              {
                  const std::lock_guard lock(mutex_);
                  // The index is the chant's place in the catalogue, not a running count: with
                  // chants 0 and 2 playable and 1 not, the list gets 0 and then 2.
                  measured_.push_back({i, loudness});
              }
              // Called after the lock is released, so a callback that leads to Take() does not
              // wait on a mutex its own thread holds.
              if (ready) {
                  ready();
              }
          }
          // Set before the last call of `ready`, so that a window answering it sees Finished() as
          // true. For a catalogue with nothing playable this is the only call it gets.
          finished_ = true;
          if (ready && !stop.stop_requested()) {
              ready();
          }
      }) {}

// Blocks until the measure under way is done, and `ready` may still be called once in that time.
// Whatever the callback refers to must outlive this, and it must not wait for the thread that
// destroys the survey.
LoudnessSurvey::~LoudnessSurvey() {
    worker_.request_stop();
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::vector<LoudnessSurvey::Measured> LoudnessSurvey::Take() {
    const std::lock_guard lock(mutex_);
    std::vector<Measured> taken;
    // Swapping hands each measure out once and holds the lock only for a moment, so the worker is
    // barely delayed.
    taken.swap(measured_);
    return taken;
}

std::expected<LevelOutcome, std::string> LevelChosenChants(const GameFolder& game,
                                                           const Catalogue& catalogue,
                                                           const std::vector<std::size_t>& chosen,
                                                           const LoudnessTarget& target,
                                                           const LanguageTexts& texts) {
    try {
        std::vector<ChantRef> toLevel;
        std::vector<std::pair<ChantRef, std::string>> noSound;
        // None chosen is every chant with a file: one the game cannot play is named as skipped.
        std::vector<std::size_t> asked = chosen;
        // The test of `chosen` sits in the loop's condition: with a choice made the loop never
        // runs and `asked` stays as chosen.
        for (std::size_t index = 0; chosen.empty() && index < catalogue.chants.size(); ++index) {
            if (!catalogue.chants[index].files.empty()) {
                asked.push_back(index);
            }
        }
        for (const std::size_t index : asked) {
            // An index past the end is dropped without a line among the skipped.
            if (index >= catalogue.chants.size()) {
                continue;
            }
            const CatalogueChant& chant = catalogue.chants[index];
            if (HasPlayableFile(chant)) {
                toLevel.push_back(chant.chant);
            } else {
                noSound.emplace_back(chant.chant, texts[TextKey::LoudnessNoSound]);
            }
        }
        // Testing `asked` rather than noSound also covers a choice made up solely of indexes past
        // the end.
        if (!asked.empty() && toLevel.empty()) {
            // Nothing chosen can be levelled: no change is made (an empty list would mean all).
            LevelOutcome outcome;
            outcome.result.skipped = std::move(noSound);
            // The target is wanted here for the report alone, so failing to resolve it does not
            // turn the outcome into an error.
            if (auto resolved = audio::ResolveLoudness(game, target)) {
                outcome.target = std::move(*resolved);
            }
            return outcome;
        }
        // Resolved ahead of LevelChants, so a failure here returns before any chant is touched.
        auto resolved = audio::ResolveLoudness(game, target);
        if (!resolved) {
            return std::unexpected(resolved.error());
        }
        auto levelled = audio::LevelChants(game, toLevel, resolved->lufs);
        if (!levelled) {
            return std::unexpected(levelled.error());
        }
        // Chants without a playable file come first in the report, followed by those LevelChants
        // skipped itself.
        levelled->skipped.insert(levelled->skipped.begin(), noSound.begin(), noSound.end());
        return LevelOutcome{std::move(*resolved), std::move(*levelled)};
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

Message LevelEndMessage(const std::expected<LevelOutcome, std::string>& outcome,
                        const LanguageTexts& texts) {
    if (!outcome) {
        return Message{std::nullopt, outcome.error(), MessageIcon::Error,
                       MessageModality::TaskModal, kApplicationTitle};
    }
    std::string target = Lufs(outcome->target.lufs);
    // gameChants is there when the target came from the game, and holds how many chants it was
    // told from; below kChantsToTellTheGame the text says they were too few.
    if (const auto measured = outcome->target.gameChants) {
        target += " (" +
                  texts[*measured < audio::kChantsToTellTheGame ? TextKey::LevelTooFewChants
                                                                : TextKey::LevelGameMedian] +
                  ")";
    }
    const audio::LevelResult& result = outcome->result;
    // A chant its true peak held below the target was levelled, but not to the target: the
    // counts say so rather than claim the target for every one.
    const auto held = static_cast<std::size_t>(std::ranges::count_if(
        result.levelled,
        [](const audio::LevelledChant& levelled) { return levelled.report.heldByPeak; }));
    // With 5 chants in `levelled`, 2 of them held, and 1 skipped, the text gets 3 as levelled, 2
    // as held and 1 as skipped.
    std::string text =
        Filled(texts[held > 0 ? TextKey::LevelSummaryHeldText : TextKey::LevelSummaryText],
               {{"%LEVELLED%", std::to_string(result.levelled.size() - held)},
                {"%TARGET%", target},
                {"%HELD%", std::to_string(held)},
                {"%SKIPPED%", std::to_string(result.skipped.size())}});
    bool warn = !result.skipped.empty();
    for (const audio::LevelledChant& levelled : result.levelled) {
        const audio::ShapeReport& report = levelled.report;
        text += "\n" + Named(levelled.chant, texts) + ": " +
                LoudnessText(FromMeasure(report.after), texts);
        if (report.heldByPeak) {
            text += ", " + texts[TextKey::LevelHeldByPeak];
            warn = true;
        }
    }
    for (const auto& [chant, why] : result.skipped) {
        text += "\n" + Named(chant, texts) + ": " + why;
    }
    // These lines are added after the chants and leave the icon as it is.
    for (const std::string& dropped : result.historyDropped) {
        text += "\n" + dropped;
    }
    return Message{std::nullopt, text, warn ? MessageIcon::Warning : MessageIcon::Information,
                   MessageModality::TaskModal, kApplicationTitle};
}

std::optional<std::string> OnTheWayInText(const LoudnessSetting& setting,
                                          const LanguageTexts& texts) {
    const std::optional<LoudnessTarget> target = TargetOf(setting);
    if (!target) {
        return std::nullopt;
    }
    // A target taken from the game has no number yet at this point, so the words for the median
    // stand in its place.
    return Filled(
        texts[TextKey::LevelledOnTheWayIn],
        {{"%TARGET%", target->lufs ? Lufs(*target->lufs) : texts[TextKey::LevelGameMedian]}});
}

bool LevelsOnTheWayIn(const InstallRequest& request, const LoudnessSetting& setting) {
    // The checks run from left to right and stop at the first that fails, so the source's path is
    // looked at only once the setting and the request allow levelling. The last two answer with a
    // reason against the source, hence the negation.
    return setting.mode != LoudnessMode::Off && !request.id.empty() &&
           request.game.HasMatchSoundsList() && ConfirmTakesSource(request.source) &&
           !WhyNotRegularFile(PathFromUtf8(request.source)) &&
           !RefusalOf(PathFromUtf8(request.source));  // refused by the install itself
}

// There are three outcomes to tell apart: a levelled file, a value holding an empty optional
// (install the source unchanged), and a failure.
std::expected<std::optional<audio::ShapedSource>, InstallFailure> LevelSource(
    const GameFolder& game, const std::string& source, const LoudnessTarget& target) {
    try {
        const auto resolved = audio::ResolveLoudness(game, target);
        if (!resolved) {
            return std::unexpected(
                InstallFailure{InstallError::ListUpdateFailed, resolved.error()});
        }
        ChantShape shape;
        // Only the loudness is set; the rest of the shape keeps its defaults.
        shape.loudness = resolved->lufs;
        auto shaped = audio::ShapedSource::Make(source, shape);
        if (shaped) {
            return std::optional<audio::ShapedSource>(std::move(*shaped));
        }
        // Silence (or no sound at all) has no loudness to bring anywhere: it goes in as it is.
        // Anything else that stopped the levelling fails as a decoding does.
        if (shaped.error().refused) {
            return std::optional<audio::ShapedSource>();
        }
        return std::unexpected(InstallFailure{InstallError::DecodingFailed, shaped.error().text});
    } catch (const std::exception& error) {
        return std::unexpected(InstallFailure{InstallError::DecodingFailed, error.what()});
    }
}

InstallResult InstallLevelledBySetting(
    InstallRequest request, const LoudnessSetting& setting,
    const std::function<void(const std::function<void()>&)>& aside, const ChantDecoder& decode) {
    if (!LevelsOnTheWayIn(request, setting)) {
        return InstallChant(request, decode);
    }
    // Levelling reads the whole sound (and, to match the game, every chant it holds).
    std::optional<std::expected<std::optional<audio::ShapedSource>, InstallFailure>> levelled;
    // The target can be dereferenced because LevelsOnTheWayIn has ruled out the Off mode. The work
    // refers to locals of this function, so `aside` must not return while it is still running.
    aside([&, target = *TargetOf(setting)] {
        levelled.emplace(LevelSource(request.game, request.source, target));
    });
    // Still empty when `aside` came back without running the work; the install then fails with no
    // text of its own instead of going on unlevelled.
    if (!levelled) {
        return std::unexpected(InstallFailure{InstallError::DecodingFailed, {}});
    }
    if (!*levelled) {
        return std::unexpected(levelled->error());
    }
    // The levelled file is one the game plays; a WAV source it could not play was still
    // converted, and the player is told so as without levelling.
    const bool converts =
        HasWavName(request.source) && RoadOf(PathFromUtf8(request.source)) != SourceRoad::Copy;
    // Left alone for a silent source, which is installed from its own path. `levelled` lives until
    // the function returns, so the ShapedSource is still held while InstallChant reads its file.
    if (**levelled) {
        request.source = (**levelled)->path();
    }
    InstallResult result = InstallChant(request, decode);
    if (result && !result->file.empty()) {
        // Joined with "or", so a conversion InstallChant reports itself is kept.
        result->convertedWav = result->convertedWav || converts;
    }
    return result;
}

BatchPlan LevelledBySetting(BatchPlan plan, const LoudnessSetting& setting) {
    const std::optional<LoudnessTarget> target = TargetOf(setting);
    if (!target) {
        return plan;
    }
    for (BatchItem& item : plan.items) {
        // A fixed number goes straight into each item's shape. A target from the game is only
        // flagged, so nothing is measured while the plan is made.
        if (target->lufs) {
            item.shape.loudness = target->lufs;
        } else {
            item.loudnessOfTheGame = true;
        }
    }
    return plan;
}

}  // namespace stadivox
