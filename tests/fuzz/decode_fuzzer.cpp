// Feeds arbitrary bytes through the decoders, chosen by content, and through the WAV writing,
// header included. Built with clang and libFuzzer: see scripts/fuzz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/decode_to_wav.h"
#include "audio/decoder.h"
#include "core/file_system.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("stadivox-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace stadivox::audio;
    const std::string input = Folder() + "/input.mp3";
    const std::string output = Folder() + "/fm_pl_1.wav";
    stadivox::WriteFileAtomically(stadivox::PathFromUtf8(input),
                                  std::string_view(reinterpret_cast<const char*>(data), size));

    if (const auto decoder = OpenDecoder(input)) {
        std::vector<char> block(10000);
        const auto frame = static_cast<std::size_t>(decoder->format().BytesPerFrame());
        // Bounded: a decoder that never ends would be a finding of its own (a timeout).
        while (decoder->Read(block.data(), block.size() - block.size() % frame) > 0) {
            decoder->LengthInBytes();
        }
    }
    (void)DecodeToWav(input, output, [](int) {});
    return 0;
}
