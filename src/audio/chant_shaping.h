#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/loudness.h"
#include "audio/pcm_sound.h"
#include "core/chant_shape.h"

namespace stadivox::audio {

// The shape a chant is asked to take: its own words are core's, so that a batch's list can say it.
using stadivox::ChantShape;

// Levelling never lets the true peak pass this: a chant that would stays quieter instead.
inline constexpr double kTruePeakCeiling = -1.0;

struct ShapeReport {
    Loudness before;  // after cutting and fading, before the gain
    Loudness after;
    double gain = 0;  // dB
    // The true peak ceiling held the gain below what the loudness asked for.
    bool heldByPeak = false;
};

// Why a chant was not shaped, in words. `refused` when what was asked does not fit this sound (a
// time outside it, an empty part, a fade longer than the part, silence to level): nothing is wrong
// with the source or the disk, and a caller may pass the chant over or take it as it is.
// Otherwise the source could not be read or the chant not written.
struct ShapingFailure {
    std::string text;
    bool refused = false;
};

// Where a shape's times fall in a sound of some rate.
struct ShapeFrames {
    std::size_t first = 0;           // the first frame kept
    std::optional<std::size_t> end;  // one past the last frame kept, when an end is asked for
    std::size_t fadeIn = 0;
    std::size_t fadeOut = 0;
};
// Refused when a time is negative or not a number, or the sound has no rate.
std::expected<ShapeFrames, std::string> FramesOfShape(const ChantShape& shape, int rate);

// Why a cut cannot be made of a sound, for each window to say in its own words.
struct CutRefusal {
    enum class Why { NegativeTime, PastTheEnd, EndBeforeStart, FadeTooLong };
    Why why = Why::NegativeTime;
    double seconds = 0;  // the sound's length (PastTheEnd), the kept part's (FadeTooLong)
};
// The refusal in the command line's words.
std::string CutRefusalText(const CutRefusal& refusal);
// Seconds as the refusals give them, in tenths: "20.0".
std::string Tenths(double seconds);

// The frames [first, last) kept of a sound of `frames` frames, or why it cannot be cut there:
// a time past its end, an end before the start, a fade longer than what is kept.
struct KeptFrames {
    std::size_t first = 0;
    std::size_t last = 0;
};
std::expected<KeptFrames, CutRefusal> KeptFramesOf(const ChantShape& shape, const ShapeFrames& at,
                                                   int rate, std::size_t frames);
// Whether the shape's cut can be made of a sound of `frames` frames at `rate`, before anything
// is decoded again.
std::optional<CutRefusal> RefusedCut(const ChantShape& shape, int rate, std::size_t frames);

// Linear fades: the first frame of a fade in and the last of a fade out are silent. FadeIn
// takes the `frames` frames at `samples`, which are frames `from` on of what is kept (a sound may
// be faded as it arrives), and changes those that lie in the first `fadeFrames`.
void FadeIn(std::int16_t* samples, std::size_t from, std::size_t frames, std::size_t fadeFrames,
            std::size_t channels);
void FadeOut(std::int16_t* samples, std::size_t frames, std::size_t channels);

// The gain that brings a sound measured `before` (after cutting and fading) to the shape's
// loudness, held where the true peak would pass the ceiling; none when no loudness is asked.
// Refused for silence, which has no loudness to bring anywhere.
std::expected<ShapeReport, std::string> GainFor(const ChantShape& shape, const Loudness& before);
// The factor the samples are scaled by for the report's gain: exactly 1 for none.
double GainFactor(const ShapeReport& report);

// Scales 16-bit samples by one factor, rounded half away from zero and clamped. A sample has
// only 65536 values, so each is scaled once into a table and the samples are looked up: the
// same numbers as scaling each, at a fraction of the cost.
class SampleScaler {
public:
    explicit SampleScaler(double factor);
    void Scale(std::int16_t* samples, std::size_t count) const;

private:
    std::vector<std::int16_t> table_;
};

// Cuts, fades and levels `sound` in that order. Refused, leaving the sound as it was, when a
// time lies outside the sound, the part is empty, or levelling is asked of silence.
std::expected<ShapeReport, std::string> ShapeChant(PcmSound& sound, const ChantShape& shape);

}  // namespace stadivox::audio
