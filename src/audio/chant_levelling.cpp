#include "audio/chant_levelling.h"

#include <algorithm>
#include <cstdio>

#include "audio/shape_to_wav.h"
#include "audio/shaped_source.h"
#include "core/chant_catalogue.h"
#include "core/game_change.h"
#include "core/match_sounds_list.h"

namespace stadivox::audio {
namespace {

// Rounded to one decimal for messages, so -16.04 reads "-16.0 LUFS"; the exact value travels
// beside the text in ResolvedLoudness.
std::string Lufs(double lufs) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f LUFS", lufs);
    return text;
}

// The chants of the catalogue that the game plays: a file of its own, nothing else wrong.
std::vector<const CatalogueChant*> PlayableChants(const Catalogue& catalogue) {
    // The pointers lead into `catalogue.chants`, so the catalogue must outlive them and stay
    // unchanged.
    std::vector<const CatalogueChant*> playable;
    for (const CatalogueChant& chant : catalogue.chants) {
        // The count is tested first because front() on an empty list is undefined. A chant with
        // two files is left out just like one with none.
        if (chant.files.size() == 1 && chant.files.front().wav &&
            chant.files.front().wav->GameCanPlay()) {
            playable.push_back(&chant);
        }
    }
    return playable;
}

std::string Describe(const ChantRef& chant) {
    return std::string(KindName(chant.kind)) + " " + chant.id;
}

}  // namespace

std::expected<ResolvedLoudness, std::string> ResolveLoudness(const GameFolder& game,
                                                             const LoudnessTarget& target) {
    // A fixed target is answered without reading the game. `gameChants` stays empty here, which
    // tells this case apart from a game where 0 chants could be measured.
    if (target.lufs) {
        return ResolvedLoudness{*target.lufs, Lufs(*target.lufs), std::nullopt};
    }
    const auto catalogue = ReadCatalogue(game);
    if (!catalogue) {
        return std::unexpected(catalogue.error());
    }
    std::vector<double> measured;
    for (const CatalogueChant* chant : PlayableChants(*catalogue)) {
        // A chant that cannot be measured, or has no integrated loudness, is passed over instead
        // of failing the call, and does not count towards the minimum below.
        if (const auto loudness = MeasureInstalledChant(game, *chant);
            loudness && loudness->integrated) {
            measured.push_back(*loudness->integrated);
        }
    }
    // With 2 measured chants the default of -16.0 serves; with 3 the median does. This return also
    // ensures that the list is not empty where the median is dereferenced.
    if (measured.size() < kChantsToTellTheGame) {
        return ResolvedLoudness{kDefaultChantLoudness,
                                Lufs(kDefaultChantLoudness) + ": the game holds too few chants (" +
                                    std::to_string(measured.size()) + ") to tell its own",
                                measured.size()};
    }
    const double median = *MedianLoudness(measured);
    return ResolvedLoudness{median,
                            Lufs(median) + ", the median of the " +
                                std::to_string(measured.size()) + " chants in the game",
                            measured.size()};
}

std::expected<LevelResult, std::string> LevelChants(const GameFolder& game,
                                                    const std::vector<ChantRef>& chants,
                                                    double lufs) {
    // Levelling writes chant files only: a list marked read-only does not stop it.
    auto change = GameChange::Begin(game, ListUse::Read);
    if (!change) {
        return std::unexpected(std::move(change.error().message));
    }
    const auto catalogue = ReadCatalogue(game);
    if (!catalogue) {
        return std::unexpected(catalogue.error());
    }
    const auto playable = PlayableChants(*catalogue);
    LevelResult result;
    std::vector<const CatalogueChant*> chosen;
    if (chants.empty()) {
        chosen = playable;
        // Every chant with a file is asked for; one the game cannot play is named, not passed
        // over in silence.
        for (const CatalogueChant& chant : catalogue->chants) {
            if (!chant.files.empty() &&
                std::find(playable.begin(), playable.end(), &chant) == playable.end()) {
                result.skipped.emplace_back(chant.chant, "no chant file the game plays");
            }
        }
    }
    for (const ChantRef& wanted : chants) {
        const auto found = std::find_if(playable.begin(), playable.end(),
                                        [&](const auto* chant) { return chant->chant == wanted; });
        if (found == playable.end()) {
            result.skipped.emplace_back(wanted, "no chant file the game plays");
        } else {
            chosen.push_back(*found);
        }
    }
    if (chosen.empty()) {
        return result;
    }

    const auto fileOf = [&](const CatalogueChant* chant) {
        return PathFromUtf8(game.SoundsFolder() + chant->files.front().name);
    };
    ChangeScope scope{.kind = ChangeKind::Level,
                      .what = chosen.size() == 1
                                  ? "levelling of " + Describe(chosen.front()->chant)
                                  : "levelling of " + std::to_string(chosen.size()) + " chants",
                      .putsBack = "the chants",
                      .notKeptEnding = "; nothing was changed"};
    for (const CatalogueChant* chant : chosen) {
        scope.files.push_back(fileOf(chant));
    }
    if (auto started = change->Start(scope); !started) {
        return std::unexpected(std::move(started.error().message));
    }
    const auto fail = [&](const std::string& why) {
        return std::unexpected(change->Fail(why, "; nothing was changed").message);
    };
    ChantShape shape;
    shape.loudness = lufs;
    for (const CatalogueChant* chant : chosen) {
        // Decoded once, levelled on its way into a new file that replaces the chant's only once
        // complete, so a long chant is never held whole. A chant its sound refuses to level
        // (silence) is passed over; one that cannot be read or written undoes the whole change.
        const std::string file = Utf8FromPath(fileOf(chant));
        const auto report = ShapeToWav(file, shape, file);
        // A program waiting for the game sees the levelling go on, and waits for it.
        change->lock().Progressed();
        if (!report) {
            if (!report.error().refused) {
                return fail(report.error().text);
            }
            result.skipped.emplace_back(chant->chant, report.error().text);
            continue;
        }
        result.levelled.push_back({chant->chant, *report});
    }
    const auto list = ReadMatchSoundsList(game);
    if (!list) {
        return fail(list.error());
    }
    auto finished = change->Commit(*list);
    if (!finished) {
        return std::unexpected(std::move(finished.error().message));
    }
    result.historyDropped = std::move(*finished);
    return result;
}

}  // namespace stadivox::audio
