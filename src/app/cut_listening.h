#pragma once

#include <expected>
#include <optional>
#include <string>

#include "audio/preview_player.h"
#include "audio/shaped_source.h"

namespace stadivox {

// What the cut and fade window plays and installs: the source shaped into a temporary WAV file
// each time, so that what is heard is what goes into the game.
class CutListening {
public:
    CutListening(std::string source, audio::PreviewPlayer& player)
        : source_(std::move(source)), player_(player) {}
    CutListening(const CutListening&) = delete;
    CutListening& operator=(const CutListening&) = delete;
    ~CutListening() { Stop(); }

    // Plays the cut; a second Listen of the same cut while it plays stops it, a changed cut
    // starts again from its start. The reason when the shape is refused.
    std::optional<std::string> Listen(const audio::ChantShape& shape);
    // The player reads the file as it plays: the preview stops before its file goes.
    void Stop();
    // The cut for the installer, after the preview has stopped.
    std::expected<audio::ShapedSource, std::string> ForInstall(const audio::ChantShape& shape);

private:
    std::string source_;
    audio::PreviewPlayer& player_;
    std::optional<audio::ShapedSource> playing_;
    std::optional<audio::ChantShape> playedShape_;
};

}  // namespace stadivox
