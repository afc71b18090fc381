#pragma once

#include <memory>
#include <string>

#include "audio/audio_output.h"

namespace stadivox::audio {

// Plays the file the user picked, one at a time. It owns what it plays: stopping or replacing
// a preview ends that preview only, never a decoding that runs meanwhile.
//
// States: silent, or playing one file. Play moves to playing (or stays silent when the file
// holds no audio); Stop, the end of the file and the player's end move to silent.
class PreviewPlayer {
public:
    explicit PreviewPlayer(std::unique_ptr<AudioOutput> output);
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;
    ~PreviewPlayer();

    // Stops the current preview and plays `path` (UTF-8) once from its start. False, and
    // silence, when the file holds no audio or the output refuses it.
    bool Play(const std::string& path);
    void Stop();
    bool IsPlaying() const;

private:
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<PlayingSound> playing_;
};

}  // namespace stadivox::audio
