#include "audio/chant_levelling.h"

#include <algorithm>
#include <cstdio>

#include "audio/shape_to_wav.h"
#include "audio/shaped_source.h"
#include "core/change_record.h"
#include "core/chant_catalogue.h"
#include "core/game_lock.h"

namespace stadivox::audio {
namespace {

std::string Lufs(double lufs) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f LUFS", lufs);
    return text;
}

// The chants of the catalogue that the game plays: a file of its own, nothing else wrong.
std::vector<const CatalogueChant*> PlayableChants(const Catalogue& catalogue) {
    std::vector<const CatalogueChant*> playable;
    for (const CatalogueChant& chant : catalogue.chants) {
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
    if (target.lufs) {
        return ResolvedLoudness{*target.lufs, Lufs(*target.lufs), std::nullopt};
    }
    const auto catalogue = ReadCatalogue(game);
    if (!catalogue) {
        return std::unexpected(catalogue.error());
    }
    std::vector<double> measured;
    for (const CatalogueChant* chant : PlayableChants(*catalogue)) {
        if (const auto loudness = MeasureInstalledChant(game, *chant);
            loudness && loudness->integrated) {
            measured.push_back(*loudness->integrated);
        }
    }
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
    const auto lock = LockGame(game);
    if (!lock) {
        return std::unexpected(lock.error());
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

    auto recorder = ChangeRecorder::Begin(
        *lock, game, ChangeKind::Level,
        chosen.size() == 1 ? "levelling of " + Describe(chosen.front()->chant)
                           : "levelling of " + std::to_string(chosen.size()) + " chants");
    if (!recorder) {
        return std::unexpected(recorder.error());
    }
    const auto fileOf = [&](const CatalogueChant* chant) {
        return PathFromUtf8(game.SoundsFolder() + chant->files.front().name);
    };
    const auto fail = [&](const std::string& why) -> std::expected<LevelResult, std::string> {
        if (auto rolledBack = recorder->RollBack(); !rolledBack) {
            return std::unexpected(
                why +
                "; putting the chants back failed too (undo finishes it): " + rolledBack.error());
        }
        return std::unexpected(why + "; nothing was changed");
    };
    for (const CatalogueChant* chant : chosen) {
        if (auto kept = recorder->KeepFile(fileOf(chant)); !kept) {
            return fail(kept.error());
        }
    }
    if (auto opened = recorder->Open(); !opened) {
        return fail(opened.error());
    }
    ChantShape shape;
    shape.loudness = lufs;
    for (const CatalogueChant* chant : chosen) {
        // Decoded once, levelled on its way into a new file that replaces the chant's only once
        // complete, so a long chant is never held whole. A chant its sound refuses to level
        // (silence) is passed over; one that cannot be read or written undoes the whole change.
        const std::string file = Utf8FromPath(fileOf(chant));
        const auto report = ShapeToWav(file, shape, file);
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
    auto finished = recorder->Finish(*list);
    if (!finished) {
        return std::unexpected(finished.error());
    }
    result.historyDropped = std::move(*finished);
    return result;
}

}  // namespace stadivox::audio
