/*
 * Binds the audio code to InstallMany: one callback decodes a chant to WAV, the other shapes it
 * and returns a description of what was done. Before that, a loudness asked of the game is
 * resolved to one number and written into the items that want it.
 */
#include "audio/install_batch.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "audio/chant_levelling.h"
#include "audio/decode_to_wav.h"
#include "audio/shape_to_wav.h"
#include "audio/shaped_source.h"
#include "core/decoding_cores.h"

namespace stadivox::audio {

std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game, const BatchPlan& plan,
                                                     const BatchProgress& onProgress) {
    // The progress of a single file is dropped here; onProgress goes to InstallMany instead.
    const ChantDecoder decode = [](const std::string& source, const std::string& target) {
        return DecodeToWav(source, target, [](int) {});
    };
    const ChantShaper shape =
        [](const std::string& source, const ChantShape& asked,
           const std::string& target) -> std::expected<std::string, std::string> {
        const auto report = ShapeToWav(source, asked, target);
        if (!report) {
            return std::unexpected(report.error().text);
        }
        return DescribeShaping(*report);
    };
    // The game's loudness is told before any chant of the batch is in the game, once: every
    // chant that asks for it gets the same, whatever the batch itself installs or replaces.
    const bool asksForTheGame =
        std::any_of(plan.items.begin(), plan.items.end(),
                    [](const BatchItem& item) { return item.loudnessOfTheGame; });
    // The caller's plan is const, so it is copied, but only when some item needs the resolved
    // loudness.
    std::optional<BatchPlan> told;
    std::string how;
    if (asksForTheGame) {
        const auto resolved = ResolveLoudness(game, LoudnessTarget{});
        // Returning here leaves the whole batch uninstalled, including items that never asked for
        // the game's loudness.
        if (!resolved) {
            return std::unexpected(resolved.error());
        }
        told = plan;
        for (BatchItem& item : told->items) {
            if (item.loudnessOfTheGame) {
                item.shape.loudness = resolved->lufs;
            }
        }
        how = resolved->how;
    }
    auto result =
        InstallMany(game, told ? *told : plan, decode, DecodingCoreCount(), onProgress, shape);
    // With no item asking, this stays an empty string.
    if (result) {
        result->loudnessOfTheGame = how;
    }
    return result;
}

}  // namespace stadivox::audio
