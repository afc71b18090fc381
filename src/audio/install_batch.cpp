#include "audio/install_batch.h"

#include <algorithm>
#include <thread>

#include "audio/decode_to_wav.h"

namespace stadivox::audio {

std::expected<BatchResult, std::string> InstallBatch(const GameFolder& game, const BatchPlan& plan,
                                                     const BatchProgress& onProgress) {
    const ChantDecoder decode = [](const std::string& source, const std::string& target) {
        return DecodeToWav(source, target, [](int) {});
    };
    return InstallMany(game, plan, decode, std::max(1u, std::thread::hardware_concurrency()),
                       onProgress);
}

}  // namespace stadivox::audio
