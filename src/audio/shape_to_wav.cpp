#include "audio/shape_to_wav.h"

#include "core/file_system.h"

namespace stadivox::audio {

std::expected<ShapeReport, std::string> ShapeToWav(const std::string& source,
                                                   const ChantShape& shape,
                                                   const std::string& target) {
    auto sound = ReadPcmSound(source);
    if (!sound) {
        return std::unexpected(sound.error());
    }
    const auto report = ShapeChant(*sound, shape);
    if (!report) {
        return std::unexpected(report.error());
    }
    if (auto written = WritePcmSound(*sound, PathFromUtf8(target)); !written) {
        return std::unexpected(written.error());
    }
    return *report;
}

}  // namespace stadivox::audio
