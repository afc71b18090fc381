#include "audio/loudness_alongside.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace stadivox::audio {
namespace {

// Parts waiting for the measuring thread before the one handing them in measures one itself:
// enough to even out the decoder's bursts, few enough to hold little.
constexpr std::size_t kMostWaiting = 2;

}  // namespace

LoudnessAlongside::LoudnessAlongside(int rate, int channels)
    : meter_(rate, channels), rate_(rate), channels_(std::max(channels, 0)) {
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
    const std::size_t partFrames = meter_.PartFrames();
    while (frames > 0 && channels > 0) {
        const std::size_t partEnd = (filling_.index + 1) * partFrames;
        const std::size_t taken = std::min(frames, partEnd - frames_);
        filling_.samples.insert(filling_.samples.end(), samples, samples + taken * channels);
        frames_ += taken;
        samples += taken * channels;
        frames -= taken;
        if (frames_ == partEnd) {
            // The next part starts on the frames before it, which this one ends with.
            Part next;
            next.index = filling_.index + 1;
            next.start = partEnd - meter_.FramesBeforePart();
            {
                const std::lock_guard lock(mutex_);
                if (!spare_.empty()) {
                    next.samples = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            next.samples.assign(filling_.samples.end() -
                                    static_cast<std::ptrdiff_t>((partEnd - next.start) * channels),
                                filling_.samples.end());
            Hand(std::exchange(filling_, std::move(next)));
        }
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
            PcmView{part.samples.data(), part.samples.size() / static_cast<std::size_t>(channels_),
                    channels_, rate_},
            part.start);
    } catch (const std::exception&) {
        measured = false;
    }
    part.samples.clear();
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

}  // namespace stadivox::audio
