#pragma once

#include <memory>

#include "audio/decoder.h"

namespace stadivox::audio {

// A sound that an output is playing; destroying it stops it at once.
class PlayingSound {
public:
    virtual ~PlayingSound() = default;
    // False once the whole sound has been played or the output failed.
    virtual bool IsPlaying() const = 0;
};

// The platform's default sound output.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Plays the decoder's audio once from where it stands; empty when the output refuses it.
    virtual std::unique_ptr<PlayingSound> Play(std::unique_ptr<Decoder> decoder) = 0;
};

}  // namespace stadivox::audio
