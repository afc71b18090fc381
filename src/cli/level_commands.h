#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <ostream>
#include <string>

#include "core/chant_catalogue.h"
#include "core/file_system.h"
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

// The source decoded, shaped and written as a 16-bit PCM WAV file in a temporary folder, which
// goes with the object: install takes it as the file to copy into the game.
class ShapedSource {
public:
    static std::expected<ShapedSource, std::string> Make(const GameFolder& game,
                                                         const std::string& source,
                                                         const ShapeArguments& arguments,
                                                         std::ostream& out);
    ShapedSource(ShapedSource&& other) noexcept;
    ShapedSource& operator=(ShapedSource&&) = delete;
    ShapedSource(const ShapedSource&) = delete;
    ShapedSource& operator=(const ShapedSource&) = delete;
    ~ShapedSource();

    std::string path() const { return Utf8FromPath(file_); }

private:
    explicit ShapedSource(fs::path folder)
        : folder_(std::move(folder)), file_(folder_ / "chant.wav") {}
    fs::path folder_;
    fs::path file_;
};

// A chant's EBU R128 loudness and true peak as `list --loudness` shows them: "-16.2 LUFS,
// -1.3 dBTP", or why there are none; in JSON {"integrated": -16.2, "true_peak": -1.3}, null where
// the chant has no WAV file the game plays.
std::string LoudnessText(const GameFolder& game, const CatalogueChant& chant);
nlohmann::ordered_json LoudnessJson(const GameFolder& game, const CatalogueChant& chant);

// level (--player|--team) ID --loudness ... or level --all --loudness ...
int Level(const GameFolder& game, const std::optional<ChantRef>& chant, const std::string& loudness,
          std::ostream& out, std::ostream& err);

}  // namespace stadivox::cli
