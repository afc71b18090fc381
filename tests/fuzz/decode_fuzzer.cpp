// Feeds arbitrary bytes through the engine's open-and-decode path and through the encoder,
// header writing included. Built with clang and libFuzzer: see scripts/fuzz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_engine.h"
#include "file_system.h"
#include "wav_encoder.h"

namespace {

class SilentProgress final : public stadivox::audio::ProgressDisplay {
public:
    void ShowWithoutWaiting() override {}
    void SetPosition(int) override {}
    void Hide() override {}
    void ProcessPendingEvents() override {}
};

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

    const HSTREAM handle = BASS_StreamCreateFile(false, input.c_str(), 0, 0, BASS_STREAM_DECODE);
    if (handle != 0) {
        BASS_CHANNELINFO info;
        BASS_ChannelGetInfo(handle, &info);
        std::vector<char> block(10000);
        // Bounded: a stream that never stops would be a finding of its own (a timeout).
        while (BASS_ChannelIsActive(handle) != BASS_ACTIVE_STOPPED) {
            if (BASS_ChannelGetData(handle, block.data(), 10000) == BASS_DATA_ERROR) {
                break;
            }
            BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
            BASS_ChannelGetLength(handle, BASS_POS_BYTE);
        }
        BASS_StreamFree(handle);
    }

    SilentProgress progress;
    try {
        EncodeToWav(output, input, progress);
    } catch (const std::exception&) {
    }
    return 0;
}
