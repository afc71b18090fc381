#pragma once

#include <QAudioDevice>

#include <memory>

#include "audio/audio_output.h"

namespace stadivox::audio {

// The system's default output through Qt Multimedia (PulseAudio or PipeWire on Linux).
class QtAudioOutput final : public AudioOutput {
public:
    // Empty when the system has no sound output.
    static std::unique_ptr<QtAudioOutput> OpenDefault();

    std::unique_ptr<PlayingSound> Play(std::unique_ptr<Decoder> decoder) override;

private:
    explicit QtAudioOutput(QAudioDevice device) : device_(std::move(device)) {}

    QAudioDevice device_;
};

}  // namespace stadivox::audio
