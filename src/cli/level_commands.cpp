#include "cli/level_commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include "audio/chant_levelling.h"
#include "cli/commands.h"
#include "cli/history_commands.h"

namespace stadivox::cli {
namespace {

// "game", or a number of LUFS (below zero, as loudness is).
std::expected<audio::LoudnessTarget, std::string> ParseLoudness(const std::string& text) {
    if (text == "game") {
        return audio::LoudnessTarget{};
    }
    double lufs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lufs);
    if (error != std::errc() || end != text.data() + text.size() || !(lufs < 0) || lufs < -70) {
        return std::unexpected(
            "The loudness must be a number of LUFS from -70 to below 0, or "
            "\"game\": " +
            text);
    }
    return audio::LoudnessTarget{lufs};
}

std::string Decibels(double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f %s", value, unit);
    return text;
}

std::string Describe(const audio::ShapeReport& report) {
    std::string text;
    if (report.after.integrated) {
        char lufs[32];
        std::snprintf(lufs, sizeof lufs, "%.1f LUFS", *report.after.integrated);
        text += lufs;
    }
    if (report.after.truePeak) {
        char peak[32];
        std::snprintf(peak, sizeof peak, ", true peak %.1f dBTP", *report.after.truePeak);
        text += peak;
    }
    if (report.gain != 0) {
        text += ", gain " + Decibels(report.gain, "dB");
    }
    if (report.heldByPeak) {
        text += " (held below the target so that the true peak stays under -1 dBTP)";
    }
    return text;
}

// The chant's file measured, when it is one the game plays.
std::expected<audio::Loudness, std::string> Measure(const GameFolder& game,
                                                    const CatalogueChant& chant) {
    if (chant.files.size() != 1 || !chant.files.front().wav ||
        !chant.files.front().wav->GameCanPlay()) {
        return std::unexpected(std::string("no WAV file the game plays"));
    }
    const auto sound = audio::ReadPcmSound(game.SoundsFolder() + chant.files.front().name);
    if (!sound) {
        return std::unexpected(sound.error());
    }
    return audio::MeasureLoudness(*sound);
}

}  // namespace

std::string LoudnessText(const GameFolder& game, const CatalogueChant& chant) {
    const auto loudness = Measure(game, chant);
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
    const auto loudness = Measure(game, chant);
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

std::expected<ShapedSource, std::string> ShapedSource::Make(const GameFolder& game,
                                                            const std::string& source,
                                                            const ShapeArguments& arguments,
                                                            std::ostream& out) {
    audio::ChantShape shape{arguments.start, arguments.end, arguments.fadeIn, arguments.fadeOut,
                            std::nullopt};
    if (!arguments.loudness.empty()) {
        const auto target = ParseLoudness(arguments.loudness);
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
    auto sound = audio::ReadPcmSound(source);
    if (!sound) {
        return std::unexpected(sound.error());
    }
    const auto report = audio::ShapeChant(*sound, shape);
    if (!report) {
        return std::unexpected(report.error());
    }
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        return std::unexpected("No temporary folder: " + error.message());
    }
    std::random_device random;
    ShapedSource made(temporary /
                      ("stadivox-" + std::to_string(random()) + std::to_string(random())));
    fs::create_directory(made.folder_, error);
    if (error) {
        return std::unexpected("The temporary folder cannot be made: " + error.message());
    }
    if (auto written = audio::WritePcmSound(*sound, made.file_); !written) {
        return std::unexpected(written.error());
    }
    out << "shaped: " << Describe(*report) << "\n";
    return made;
}

ShapedSource::ShapedSource(ShapedSource&& other) noexcept
    : folder_(std::move(other.folder_)), file_(std::move(other.file_)) {
    other.folder_.clear();
}

ShapedSource::~ShapedSource() {
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

int Level(const GameFolder& game, const std::optional<ChantRef>& chant, const std::string& loudness,
          std::ostream& out, std::ostream& err) {
    const auto target = ParseLoudness(loudness);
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
            << Describe(levelled.report) << "\n";
    }
    for (const auto& [skipped, why] : result->skipped) {
        err << "skipped " << KindName(skipped.kind) << " " << skipped.id << ": " << why << "\n";
    }
    ReportDropped(result->historyDropped, out);
    return result->skipped.empty() ? kSuccess : kFailure;
}

}  // namespace stadivox::cli
