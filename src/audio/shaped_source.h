#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "audio/chant_levelling.h"
#include "audio/chant_shaping.h"
#include "core/chant_catalogue.h"
#include "core/file_system.h"
#include "core/game_folder.h"

namespace stadivox::audio {

using stadivox::ParseLoudnessTarget;

// "-16.0 LUFS, true peak -1.3 dBTP, gain +4.2 dB", and why the gain stopped short if it did.
std::string DescribeShaping(const ShapeReport& report);

// An installed chant's file measured, when it is one the game plays.
std::expected<Loudness, std::string> MeasureInstalledChant(const GameFolder& game,
                                                           const CatalogueChant& chant);

// The source decoded, shaped and written as a 16-bit PCM WAV file in a temporary folder, which
// goes with the object: the installer takes it as the file to copy into the game.
class ShapedSource {
public:
    static std::expected<ShapedSource, ShapingFailure> Make(const std::string& source,
                                                            const ChantShape& shape);
    ShapedSource(ShapedSource&& other) noexcept;
    ShapedSource& operator=(ShapedSource&&) = delete;
    ShapedSource(const ShapedSource&) = delete;
    ShapedSource& operator=(const ShapedSource&) = delete;
    ~ShapedSource();

    std::string path() const { return Utf8FromPath(file_); }
    const ShapeReport& report() const { return report_; }

private:
    explicit ShapedSource(fs::path folder)
        : folder_(std::move(folder)), file_(folder_ / "chant.wav") {}
    fs::path folder_;
    fs::path file_;
    ShapeReport report_;
};

}  // namespace stadivox::audio
