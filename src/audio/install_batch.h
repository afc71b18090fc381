#pragma once

#include <expected>
#include <string>

#include "core/install_many.h"

namespace stadivox::audio {

// Installs a batch on every core of the machine, decoding with DecodeToWav and cutting, fading
// and levelling the items that ask for it with ShapeToWav. Where items ask for the game's
// loudness, it is told once, before any chant of the batch is installed, and said in the result's
// loudnessTarget. The progress is told from the workers.
std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game, const BatchPlan& plan,
                                                     const BatchProgress& onProgress);

}  // namespace stadivox::audio
