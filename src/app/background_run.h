#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace stadivox {

// Work a window waits for without blocking itself: a thread of its own that reports how far it
// has come and ends in a result or an error. Nothing thrown leaves the thread: it becomes the
// error. `wake` is called on the worker's thread whenever there is news (progress, the end), so
// that a shell can post an event to its own loop and wait there rather than in sleeps.
template <typename Result>
class BackgroundRun {
public:
    using Report = std::function<void(std::size_t done, std::size_t total)>;
    using Work = std::function<std::expected<Result, std::string>(const Report& report)>;

    BackgroundRun(Work work, std::function<void()> wake)
        : wake_(std::move(wake)), thread_([this, work = std::move(work)] { Run(work); }) {}
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    bool finished() const { return finished_; }
    std::size_t done() const { return done_; }
    std::size_t total() const { return total_; }

    // The result, once finished() (it waits for the thread otherwise).
    std::expected<Result, std::string> TakeResult() {
        if (thread_.joinable()) {
            thread_.join();
        }
        return std::move(result_);
    }

private:
    void Run(const Work& work) noexcept {
        try {
            result_ = work([this](std::size_t done, std::size_t total) {
                done_ = done;
                total_ = total;
                Wake();
            });
        } catch (const std::exception& error) {
            result_ = std::unexpected(std::string(error.what()));
        } catch (...) {
            result_ = std::unexpected(std::string("an unknown failure"));
        }
        finished_ = true;
        Wake();
    }

    void Wake() noexcept {
        try {
            if (wake_) {
                wake_();
            }
        } catch (...) {
            // A wake that fails is a missed update: the waiting side looks again anyway.
        }
    }

    std::function<void()> wake_;
    std::expected<Result, std::string> result_ = std::unexpected(std::string());
    std::atomic<std::size_t> done_ = 0;
    std::atomic<std::size_t> total_ = 0;
    std::atomic<bool> finished_ = false;
    // Last: it starts once everything it uses exists, and is joined before any of it goes.
    std::jthread thread_;
};

}  // namespace stadivox
