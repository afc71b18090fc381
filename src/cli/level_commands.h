#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <ostream>
#include <string>

#include "audio/shaped_source.h"
#include "core/chant_catalogue.h"
#include "core/game_folder.h"
#include "core/match_sounds_text.h"

namespace stadivox::cli {

// What install is asked to do to a chant on its way into the game: cut, fade, level.
struct ShapeArguments {
    std::string loudness;  // LUFS, "game", or empty
    std::optional<double> start;
    std::optional<double> end;
    double fadeIn = 0;
    double fadeOut = 0;

    bool AsksForAnything() const {
        return !loudness.empty() || start || end || fadeIn > 0 || fadeOut > 0;
    }
};

void AddLoudnessOption(CLI::App* command, std::string& loudness);
void AddShapeOptions(CLI::App* command, ShapeArguments& arguments);

// Why the arguments are malformed (wrong usage, as a malformed ID is): a loudness that is no
// target, a time that is no number of seconds from zero on. Empty when they are well formed.
std::optional<std::string> MalformedShape(const ShapeArguments& arguments);

// The shape the arguments ask for, the loudness target resolved against the game and said on
// `out`.
std::expected<ChantShape, std::string> ResolveShape(const GameFolder& game,
                                                    const ShapeArguments& arguments,
                                                    std::ostream& out);

// The source shaped as the arguments ask, the loudness target resolved against the game and
// both said on `out`.
std::expected<audio::ShapedSource, std::string> MakeShapedSource(const GameFolder& game,
                                                                 const std::string& source,
                                                                 const ShapeArguments& arguments,
                                                                 std::ostream& out);

// A chant's EBU R128 loudness and true peak as `list --loudness` shows them: "-16.2 LUFS,
// -1.3 dBTP", or why there are none; in JSON {"integrated": -16.2, "true_peak": -1.3}, null where
// the chant has no WAV file the game plays.
std::string LoudnessText(const GameFolder& game, const CatalogueChant& chant);
nlohmann::ordered_json LoudnessJson(const GameFolder& game, const CatalogueChant& chant);

// level (--player|--team) ID --loudness ... or level --all --loudness ...
int Level(const GameFolder& game, const std::optional<ChantRef>& chant, const std::string& loudness,
          std::ostream& out, std::ostream& err);

}  // namespace stadivox::cli
