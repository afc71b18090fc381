/*
 * Maps between pixels and seconds and turns a press, its moves and its release into a chosen part.
 * That part goes out through the callback and is not stored here; start and end change only
 * through SetShape.
 */
#include "app/waveform_selection.h"

#include <algorithm>
#include <cstddef>

namespace stadivox {

void WaveformSelection::SetSound(std::shared_ptr<const audio::SoundOutline> sound, int width) {
    sound_ = std::move(sound);
    SetWidth(width);
}

void WaveformSelection::SetWidth(int width) {
    width_ = width;
    columns_ = sound_
                   ? audio::WaveformColumns(*sound_, static_cast<std::size_t>(std::max(width, 0)))
                   : std::vector<audio::WaveformColumn>{};
}

void WaveformSelection::SetShape(double start, double end, double fadeIn, double fadeOut) {
    start_ = start;
    end_ = end;
    fadeIn_ = fadeIn;
    fadeOut_ = fadeOut;
}

double WaveformSelection::Length() const {
    return sound_ ? audio::SoundLength(*sound_) : 0;
}

// With a 10 s sound in 500 pixels, x = 125 gives 2.5 s and x = -20 gives 0.
double WaveformSelection::SecondsAt(int x) const {
    return Length() * std::clamp(x, 0, Width()) / Width();
}

double WaveformSelection::XOf(double seconds) const {
    const double length = Length();
    return length > 0 ? seconds / length * Width() : 0;
}

bool WaveformSelection::Press(int x) {
    if (columns_.empty()) {
        return false;
    }
    anchor_ = SecondsAt(x);
    return true;
}

void WaveformSelection::Drag(int x) {
    if (anchor_) {
        const double at = SecondsAt(x);
        chosen_(std::min(*anchor_, at), std::max(*anchor_, at));
    }
}

void WaveformSelection::Release(int x) {
    if (!anchor_) {
        return;
    }
    // The same pixel gives exactly the same time, so this is a click. At 2.5 s with the end at 4
    // it chooses 2.5 to 4; at 5 it chooses 5 to the sound's end.
    if (SecondsAt(x) == *anchor_) {
        chosen_(*anchor_, end_ > *anchor_ ? end_ : Length());
    } else {
        Drag(x);
    }
    anchor_.reset();
}

}  // namespace stadivox
