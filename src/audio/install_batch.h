#pragma once

#include <expected>
#include <string>

#include "core/install_many.h"

namespace stadivox::audio {

// Installs a batch on every core of the machine, decoding with DecodeToWav; the progress is
// told from the workers.
std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game, const BatchPlan& plan,
                                                     const BatchProgress& onProgress);

}  // namespace stadivox::audio
