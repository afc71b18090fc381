#pragma once

#include <expected>
#include <string>

#include "audio/chant_shaping.h"

namespace stadivox::audio {

// Decodes `source` once (an MP3 on the free cores), cuts, fades and levels it as `shape` asks and
// writes it as a 16-bit PCM WAV file that replaces `target` only once complete (UTF-8 paths).
// The loudness and true peak are measured on the free cores too. Refused, writing nothing, for
// the reasons ShapeChant gives; failed, writing nothing, for those DecodeToWav gives.
std::expected<ShapeReport, ShapingFailure> ShapeToWav(const std::string& source,
                                                      const ChantShape& shape,
                                                      const std::string& target);

}  // namespace stadivox::audio
