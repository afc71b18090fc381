#include "audio/loudness_alongside.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "audio/pcm_sound.h"

namespace stadivox::audio {
namespace {

// Parts waiting for the measuring thread before the one handing them in measures one itself:
// enough to even out the decoder's bursts, few enough to hold little.
constexpr std::size_t kMostWaiting = 2;

}  // namespace

LoudnessAlongside::LoudnessAlongside(int rate, int channels, Measuring measuring)
    : meter_(rate, channels),
      rate_(rate),
      channels_(std::max(channels, 0)),
      partSamples_((meter_.PartFrames() + meter_.FramesBeforePart()) *
                   static_cast<std::size_t>(channels_)) {
    if (measuring == Measuring::AsTheyFill) {
        return;
    }
    try {
        worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread to be had: the parts are measured as they are handed in.
    }
}

LoudnessAlongside::~LoudnessAlongside() {
    StopWorking();
}

void LoudnessAlongside::Add(const std::int16_t* samples, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    while (frames > 0 && channels > 0) {
        const std::span<std::int16_t> room = Room();
        const std::size_t taken = std::min(frames, room.size() / channels);
        std::copy(samples, samples + taken * channels, room.begin());
        Added(taken);
        samples += taken * channels;
        frames -= taken;
    }
}

void LoudnessAlongside::StartFilling(std::size_t index, std::size_t start) {
    filling_.index = index;
    filling_.start = start;
    filling_.used = 0;
    {
        const std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            filling_.samples = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (!filling_.samples) {
        filling_.samples = std::make_unique_for_overwrite<std::int16_t[]>(partSamples_);
    }
}

std::span<std::int16_t> LoudnessAlongside::Room() {
    if (!filling_.samples) {
        StartFilling(0, 0);
    }
    const std::size_t partEnd = (filling_.index + 1) * meter_.PartFrames();
    return {filling_.samples.get() + filling_.used,
            (partEnd - frames_) * static_cast<std::size_t>(channels_)};
}

void LoudnessAlongside::Added(std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_);
    filling_.used += frames * channels;
    frames_ += frames;
    const std::size_t partEnd = (filling_.index + 1) * meter_.PartFrames();
    if (frames_ == partEnd) {
        // The next part starts on the frames before it, which this one ends with.
        Part full = std::exchange(filling_, Part{});
        StartFilling(full.index + 1, partEnd - meter_.FramesBeforePart());
        const std::size_t carried = (partEnd - filling_.start) * channels;
        std::copy(full.samples.get() + full.used - carried, full.samples.get() + full.used,
                  filling_.samples.get());
        filling_.used = carried;
        Hand(std::move(full));
    }
}

void LoudnessAlongside::Hand(Part part) {
    {
        const std::lock_guard lock(mutex_);
        if (worker_.joinable() && waiting_.size() < kMostWaiting) {
            waiting_.push_back(std::move(part));
            changed_.notify_all();
            return;
        }
    }
    Measure(part);
}

void LoudnessAlongside::Measure(Part& part) {
    bool measured = true;
    try {
        meter_.MeasurePart(
            part.index,
            PcmView{part.samples.get(), part.used / static_cast<std::size_t>(channels_), channels_,
                    rate_},
            part.start);
    } catch (const std::exception&) {
        measured = false;
    }
    const std::lock_guard lock(mutex_);
    failed_ = failed_ || !measured;
    spare_.push_back(std::move(part.samples));
}

void LoudnessAlongside::Work() {
    for (;;) {
        Part part;
        {
            std::unique_lock lock(mutex_);
            // Stopping waits for the parts handed in: they are measured first.
            changed_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
            if (waiting_.empty()) {
                return;
            }
            part = std::move(waiting_.front());
            waiting_.pop_front();
        }
        Measure(part);
    }
}

void LoudnessAlongside::StopWorking() {
    if (worker_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
}

std::expected<Loudness, std::string> LoudnessAlongside::Finish() {
    if (channels_ == 0 || channels_ > 2 || rate_ <= 0) {
        return std::unexpected(std::string("The sound has no channels, more than two, or no rate"));
    }
    if (frames_ > filling_.index * meter_.PartFrames()) {
        Hand(std::exchange(filling_, Part{}));
    }
    // The measuring thread takes every part handed in before it stops.
    StopWorking();
    {
        const std::lock_guard lock(mutex_);
        if (failed_) {
            return std::unexpected(std::string("The loudness could not be measured"));
        }
    }
    return meter_.Combine(frames_);
}

std::expected<Loudness, std::string> MeasureSoundFile(const std::string& utf8Path) {
    std::optional<LoudnessAlongside> meter;
    const auto decoded = DecodeInBlocks(
        utf8Path,
        [&](int rate, int channels, std::size_t) {
            meter.emplace(rate, channels, LoudnessAlongside::Measuring::AsTheyFill);
        },
        [&](const std::int16_t* samples, std::size_t frames) { meter->Add(samples, frames); });
    if (!decoded) {
        return std::unexpected(decoded.error());
    }
    return meter->Finish();
}

}  // namespace stadivox::audio
