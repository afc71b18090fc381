#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/waveform.h"

namespace stadivox {

// What the cut and fade window's waveform shows and how the mouse chooses on it, the same in
// every shell: the sound's columns for the view's width in pixels, the part kept and its fades
// as the fields hold them, and the part chosen with the left button. A drag chooses from where
// it began to where it is; a click without a drag moves the start there and keeps the end while
// it comes after.
class WaveformSelection {
public:
    using PartChosen = std::function<void(double start, double end)>;

    explicit WaveformSelection(PartChosen chosen) : chosen_(std::move(chosen)) {}

    // The sound and the view's width, for which the columns are read again.
    void SetSound(std::shared_ptr<const audio::SoundOutline> sound, int width);
    void SetWidth(int width);
    // The part kept and its fades, in seconds.
    void SetShape(double start, double end, double fadeIn, double fadeOut);

    const std::vector<audio::WaveformColumn>& columns() const { return columns_; }
    double start() const { return start_; }
    double end() const { return end_; }
    double fadeIn() const { return fadeIn_; }
    double fadeOut() const { return fadeOut_; }
    // The time a pixel column stands for, and where a time is drawn.
    double SecondsAt(int x) const;
    double XOf(double seconds) const;

    // The left button pressed at `x`: a choice begins where a sound is drawn (false where none
    // is). Moved while it is down, then released; Cancel ends a choice the shell lost.
    bool Press(int x);
    void Drag(int x);
    void Release(int x);
    void Cancel() { anchor_.reset(); }
    bool Choosing() const { return anchor_.has_value(); }

private:
    double Length() const;
    int Width() const { return width_ > 1 ? width_ : 1; }

    PartChosen chosen_;
    std::shared_ptr<const audio::SoundOutline> sound_;
    int width_ = 0;
    std::vector<audio::WaveformColumn> columns_;
    double start_ = 0;
    double end_ = 0;
    double fadeIn_ = 0;
    double fadeOut_ = 0;
    std::optional<double> anchor_;
};

}  // namespace stadivox
