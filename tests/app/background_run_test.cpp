#include "app/background_run.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace stadivox {
namespace {

// What a waiting shell sees: every piece of news wakes it, and the last wake finds the run
// finished with its result, or with the error a throw became.
struct Waiter {
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;

    void Wake() {
        const std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    }
    template <typename Result>
    void WaitForEnd(const BackgroundRun<Result>& run) {
        std::unique_lock lock(mutex);
        woken.wait(lock, [&] { return run.finished(); });
    }
};

TEST(BackgroundRun, ReportsProgressWakesAndEndsWithTheResult) {
    Waiter waiter;
    BackgroundRun<int> run(
        [](const BackgroundRun<int>::Report& report) -> std::expected<int, std::string> {
            for (std::size_t i = 1; i <= 3; ++i) {
                report(i, 3);
            }
            return 42;
        },
        [&] { waiter.Wake(); });
    waiter.WaitForEnd(run);
    EXPECT_EQ(run.done(), 3u);
    EXPECT_EQ(run.total(), 3u);
    EXPECT_EQ(run.TakeResult(), 42);
    const std::lock_guard lock(waiter.mutex);
    EXPECT_EQ(waiter.wakes, 4) << "three reports and the end";
}

TEST(BackgroundRun, AnErrorOrAThrowEndsTheRunWithAnError) {
    for (const bool throws : {false, true}) {
        Waiter waiter;
        BackgroundRun<int> run(
            [throws](const BackgroundRun<int>::Report&) -> std::expected<int, std::string> {
                if (throws) {
                    throw std::runtime_error("disk gone");
                }
                return std::unexpected(std::string("disk gone"));
            },
            [&] { waiter.Wake(); });
        waiter.WaitForEnd(run);
        EXPECT_EQ(run.TakeResult(), std::unexpected(std::string("disk gone"))) << throws;
    }
}

TEST(BackgroundRun, AWakeThatThrowsDoesNotEndTheProgram) {
    BackgroundRun<int> run(
        [](const BackgroundRun<int>::Report& report) -> std::expected<int, std::string> {
            report(1, 1);
            return 7;
        },
        [] { throw std::runtime_error("no loop"); });
    EXPECT_EQ(run.TakeResult(), 7);
    EXPECT_TRUE(run.finished());
}

}  // namespace
}  // namespace stadivox
