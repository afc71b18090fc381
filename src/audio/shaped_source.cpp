/*
 * Turns a chant source into a finished WAV file in a randomly named temporary folder, and puts
 * loudness results into words. Make creates the folder, has ShapeToWav fill it and returns an
 * object that owns it. The destructor deletes the folder, so path() is only useful while that
 * object lives.
 */
#include "audio/shaped_source.h"

#include <cstdio>
#include <random>

#include "audio/loudness_alongside.h"
#include "audio/shape_to_wav.h"

namespace stadivox::audio {
namespace {

// The plus flag keeps the sign on gains: 4.24 with "dB" gives "+4.2 dB".
std::string Decibels(double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f %s", value, unit);
    return text;
}

}  // namespace

std::string DescribeShaping(const ShapeReport& report) {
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

std::expected<Loudness, std::string> MeasureInstalledChant(const GameFolder& game,
                                                           const CatalogueChant& chant) {
    // The size test must come first, since front() on an empty list is undefined.
    if (chant.files.size() != 1 || !chant.files.front().wav ||
        !chant.files.front().wav->GameCanPlay()) {
        return std::unexpected(std::string("no WAV file the game plays"));
    }
    return MeasureSoundFile(game.SoundsFolder() + chant.files.front().name);
}

std::expected<ShapedSource, ShapingFailure> ShapedSource::Make(const std::string& source,
                                                               const ChantShape& shape) {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (error) {
        return std::unexpected(ShapingFailure{"No temporary folder: " + error.message()});
    }
    std::random_device random;
    ShapedSource made(temporary /
                      ("stadivox-" + std::to_string(random()) + std::to_string(random())));
    fs::create_directory(made.folder_, error);
    if (error) {
        // An empty path tells the destructor that there is no folder to remove.
        made.folder_.clear();
        return std::unexpected(
            ShapingFailure{"The temporary folder cannot be made: " + error.message()});
    }
    const auto report = ShapeToWav(source, shape, made.path());
    if (!report) {
        // Leaving here destroys `made`, which removes the folder and anything already in it.
        return std::unexpected(report.error());
    }
    made.report_ = *report;
    return made;
}

ShapedSource::ShapedSource(ShapedSource&& other) noexcept
    : folder_(std::move(other.folder_)), file_(std::move(other.file_)), report_(other.report_) {
    // A moved-from path has an unspecified value; left as it is, the old object could delete the
    // folder the new one now owns.
    other.folder_.clear();
}

ShapedSource::~ShapedSource() {
    if (!folder_.empty()) {
        // With an error code, remove_all does not throw file-system errors, which would end the
        // program in a destructor.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

}  // namespace stadivox::audio
