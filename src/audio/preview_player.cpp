/*
 * Opens a file and passes its decoder to the output, keeping the returned sound in `playing_`,
 * whose release ends the preview.
 */
#include "audio/preview_player.h"

#include "audio/decoder_factory.h"

namespace stadivox::audio {

PreviewPlayer::PreviewPlayer(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

// The preview must stop before the output it plays on goes.
PreviewPlayer::~PreviewPlayer() {
    Stop();
}

bool PreviewPlayer::Play(const std::string& path) {
    Stop();
    std::unique_ptr<Decoder> decoder = OpenDecoder(path);
    if (!decoder) {
        return false;
    }
    playing_ = output_->Play(std::move(decoder));
    return playing_ != nullptr;
}

void PreviewPlayer::Stop() {
    playing_.reset();
}

bool PreviewPlayer::IsPlaying() const {
    // A sound that reached its end stays held until the next Stop, so holding one is not enough.
    return playing_ != nullptr && playing_->IsPlaying();
}

}  // namespace stadivox::audio
