#include "cli/level_commands.h"

#include <cmath>
#include <cstdio>

#include "audio/chant_levelling.h"
#include "cli/commands.h"
#include "cli/history_commands.h"

namespace stadivox::cli {
std::string LoudnessText(const GameFolder& game, const CatalogueChant& chant) {
    const auto loudness = audio::MeasureInstalledChant(game, chant);
    if (!loudness) {
        return "(loudness: " + loudness.error() + ")";
    }
    if (!loudness->integrated || !loudness->truePeak) {
        return "silent";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f LUFS, %.1f dBTP", *loudness->integrated,
                  *loudness->truePeak);
    return text;
}

nlohmann::ordered_json LoudnessJson(const GameFolder& game, const CatalogueChant& chant) {
    const auto loudness = audio::MeasureInstalledChant(game, chant);
    const auto value = [](const std::optional<double>& measure) {
        return measure ? nlohmann::ordered_json(std::round(*measure * 100) / 100)
                       : nlohmann::ordered_json(nullptr);
    };
    if (!loudness) {
        return {{"integrated", nullptr}, {"true_peak", nullptr}};
    }
    return {{"integrated", value(loudness->integrated)}, {"true_peak", value(loudness->truePeak)}};
}

void AddLoudnessOption(CLI::App* command, std::string& loudness) {
    command->add_option("--loudness", loudness,
                        "bring the chant to this loudness: a number of LUFS, or \"game\" for the "
                        "median of the game's chants");
}

void AddShapeOptions(CLI::App* command, ShapeArguments& arguments) {
    AddLoudnessOption(command, arguments.loudness);
    command->add_option("--start", arguments.start, "start the chant this many seconds in");
    command->add_option("--end", arguments.end, "end the chant this many seconds in");
    command->add_option("--fade-in", arguments.fadeIn, "fade in from silence over these seconds");
    command->add_option("--fade-out", arguments.fadeOut, "fade out to silence over these seconds");
}

std::optional<std::string> MalformedShape(const ShapeArguments& arguments) {
    if (!arguments.loudness.empty()) {
        if (const auto target = ParseLoudnessTarget(arguments.loudness); !target) {
            return target.error();
        }
    }
    const std::pair<const char*, std::optional<double>> times[] = {
        {"--start", arguments.start},
        {"--end", arguments.end},
        {"--fade-in", arguments.fadeIn},
        {"--fade-out", arguments.fadeOut}};
    for (const auto& [option, value] : times) {
        if (value && !(std::isfinite(*value) && *value >= 0)) {
            char text[96];
            std::snprintf(text, sizeof text, "%s must be a number of seconds, zero or more: %g",
                          option, *value);
            return text;
        }
    }
    return std::nullopt;
}

std::expected<ChantShape, std::string> ResolveShape(const GameFolder& game,
                                                    const ShapeArguments& arguments,
                                                    std::ostream& out) {
    ChantShape shape{arguments.start, arguments.end, arguments.fadeIn, arguments.fadeOut,
                     std::nullopt};
    if (!arguments.loudness.empty()) {
        const auto target = ParseLoudnessTarget(arguments.loudness);
        if (!target) {
            return std::unexpected(target.error());
        }
        const auto resolved = audio::ResolveLoudness(game, *target);
        if (!resolved) {
            return std::unexpected(resolved.error());
        }
        shape.loudness = resolved->lufs;
        out << "loudness target: " << resolved->how << "\n";
    }
    return shape;
}

std::expected<audio::ShapedSource, std::string> MakeShapedSource(const GameFolder& game,
                                                                 const std::string& source,
                                                                 const ShapeArguments& arguments,
                                                                 std::ostream& out) {
    const auto shape = ResolveShape(game, arguments, out);
    if (!shape) {
        return std::unexpected(shape.error());
    }
    auto made = audio::ShapedSource::Make(source, *shape);
    if (!made) {
        return std::unexpected(made.error().text);
    }
    out << "shaped: " << audio::DescribeShaping(made->report()) << "\n";
    return std::move(*made);
}

int Level(const GameFolder& game, const std::optional<ChantRef>& chant, const std::string& loudness,
          std::ostream& out, std::ostream& err) {
    const auto target = audio::ParseLoudnessTarget(loudness);
    if (!target) {
        err << target.error() << "\n";
        return kUsage;
    }
    const auto resolved = audio::ResolveLoudness(game, *target);
    if (!resolved) {
        err << resolved.error() << "\n";
        return kFailure;
    }
    out << "loudness target: " << resolved->how << "\n";
    const auto result = audio::LevelChants(
        game, chant ? std::vector<ChantRef>{*chant} : std::vector<ChantRef>{}, resolved->lufs);
    if (!result) {
        err << result.error() << "\n";
        return kFailure;
    }
    for (const auto& levelled : result->levelled) {
        out << "levelled " << KindName(levelled.chant.kind) << " " << levelled.chant.id << ": "
            << audio::DescribeShaping(levelled.report) << "\n";
    }
    for (const auto& [skipped, why] : result->skipped) {
        err << "skipped " << KindName(skipped.kind) << " " << skipped.id << ": " << why << "\n";
    }
    ReportDropped(result->historyDropped, out);
    return result->skipped.empty() ? kSuccess : kFailure;
}

}  // namespace stadivox::cli
