#include "app/cut_listening.h"

namespace stadivox {
namespace {

bool SameCut(const audio::ChantShape& a, const audio::ChantShape& b) {
    return a.start == b.start && a.end == b.end && a.fadeIn == b.fadeIn && a.fadeOut == b.fadeOut;
}

}  // namespace

void CutListening::Listen(const audio::ChantShape& shape) {
    const bool playing = playing_ && player_.IsPlaying();
    Stop();
    if (playing && playedShape_ && SameCut(*playedShape_, shape)) {
        return;
    }
    auto made = audio::ShapedSource::Make(source_, shape);
    if (!made) {
        showReason_(made.error());
        return;
    }
    playing_.emplace(std::move(*made));
    playedShape_ = shape;
    player_.Play(playing_->path());
}

void CutListening::Stop() {
    if (playing_) {
        player_.Stop();
        playing_.reset();
    }
}

bool CutListening::Install(const audio::ChantShape& shape) {
    Stop();
    auto made = audio::ShapedSource::Make(source_, shape);
    if (!made) {
        showReason_(made.error());
        return false;
    }
    installed_.emplace(std::move(*made));
    return true;
}

std::optional<audio::ShapedSource> CutListening::TakeShaped() {
    std::optional<audio::ShapedSource> taken;
    if (installed_) {
        taken.emplace(std::move(*installed_));
        installed_.reset();
    }
    return taken;
}

}  // namespace stadivox
