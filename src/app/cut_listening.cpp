#include "app/cut_listening.h"

namespace stadivox {
namespace {

bool SameCut(const audio::ChantShape& a, const audio::ChantShape& b) {
    return a.start == b.start && a.end == b.end && a.fadeIn == b.fadeIn && a.fadeOut == b.fadeOut;
}

}  // namespace

std::optional<std::string> CutListening::Listen(const audio::ChantShape& shape) {
    const bool playing = playing_ && player_.IsPlaying();
    Stop();
    if (playing && playedShape_ && SameCut(*playedShape_, shape)) {
        return std::nullopt;
    }
    auto made = audio::ShapedSource::Make(source_, shape);
    if (!made) {
        return made.error();
    }
    playing_.emplace(std::move(*made));
    playedShape_ = shape;
    player_.Play(playing_->path());
    return std::nullopt;
}

void CutListening::Stop() {
    if (playing_) {
        player_.Stop();
        playing_.reset();
    }
}

std::expected<audio::ShapedSource, std::string> CutListening::ForInstall(
    const audio::ChantShape& shape) {
    Stop();
    return audio::ShapedSource::Make(source_, shape);
}

}  // namespace stadivox
