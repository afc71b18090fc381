#pragma once

#include <memory>

#include "audio/audio_output.h"

namespace stadivox::audio {

// The system's default output through waveOut and its wave mapper: every Windows version has it,
// it converts any PCM format the decoders give, and Wine plays it into PulseAudio or ALSA.
class WaveOutAudioOutput final : public AudioOutput {
public:
    // Empty when the system has no sound output, or when its default output cannot play 16-bit
    // stereo at 44100 Hz, the format the program has always started its output with.
    static std::unique_ptr<WaveOutAudioOutput> OpenDefault();

    std::unique_ptr<PlayingSound> Play(std::unique_ptr<Decoder> decoder) override;

private:
    WaveOutAudioOutput() = default;
};

}  // namespace stadivox::audio
