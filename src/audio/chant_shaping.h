#pragma once

#include <condition_variable>
#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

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

// Shaping a sound while it is decoded: the fade in is made as soon as its samples are there, and
// a thread of its own measures the loudness part by part as the samples become final, beside
// the decoding, and the rest at the end on the free cores; so a long chant costs little more
// than its decoding.
class ShapingAsDecoded {
public:
    ShapingAsDecoded(const ChantShape& shape, int rate, int channels, std::size_t expectedFrames);
    ShapingAsDecoded(const ShapingAsDecoded&) = delete;
    ShapingAsDecoded& operator=(const ShapingAsDecoded&) = delete;
    ~ShapingAsDecoded();

    // Frames of the source past which nothing is wanted (the end asked for), if any.
    std::optional<std::size_t> FramesWanted() const { return needed_; }
    // Told after each block is decoded onto the end of `sound`.
    void Decoded(PcmSound& sound);
    // Told before the samples move (a vector that grows past its capacity): the measuring
    // thread stops reading them until the next Decoded.
    void SamplesMove();
    // Cuts, fades and levels the whole sound as ShapeChant does; refused for the same reasons,
    // with the sound then left part-faded.
    std::expected<ShapeReport, std::string> Finish(PcmSound& sound);

private:
    ChantShape shape_;
    std::size_t channels_ = 0;
    std::size_t first_ = 0;
    std::size_t fadeIn_ = 0;
    std::size_t fadeOut_ = 0;
    std::optional<std::size_t> needed_;
    bool fadedIn_ = false;
    LoudnessInParts meter_;

    // The measuring thread's side: the final samples it may read, and whether it reads now.
    void Measure(std::stop_token stop);
    void StopMeasuring();
    std::mutex mutex_;
    std::condition_variable_any changed_;
    PcmView known_;
    bool measuring_ = false;
    std::jthread measurer_;
};

// Cuts, fades and levels `sound` in that order. Refused, leaving the sound as it was, when a
// time lies outside the sound, the part is empty, or levelling is asked of silence.
std::expected<ShapeReport, std::string> ShapeChant(PcmSound& sound, const ChantShape& shape);

}  // namespace stadivox::audio
