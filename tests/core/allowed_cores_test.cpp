// The cores this process may run on, as the decoding pools count them.
#include "core/allowed_cores.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace stadivox {
namespace {

TEST(AllowedCores, AQuotaGivesItsCoresRoundedUp) {
    const struct {
        const char* cpuMax;
        std::optional<std::size_t> cores;
    } cases[] = {
        {"max 100000\n", std::nullopt}, {"200000 100000\n", 2},     {"150000 100000", 2},
        {"50000 100000\n", 1},          {"100000", std::nullopt},   {"", std::nullopt},
        {"abc 100000", std::nullopt},   {"100000 0", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CoresOfCpuMax(c.cpuMax), c.cores) << c.cpuMax;
    }
    EXPECT_EQ(CoresOfCfsQuota("-1\n", "100000\n"), std::nullopt) << "no quota";
    EXPECT_EQ(CoresOfCfsQuota("400000\n", "100000\n"), 4u);
    EXPECT_EQ(CoresOfCfsQuota("250000", "100000"), 3u);
    EXPECT_EQ(CoresOfCfsQuota("x", "100000"), std::nullopt);
}

TEST(AllowedCores, NeverMoreThanTheMachineHasAndAtLeastOne) {
    const std::size_t cores = AllowedCoreCount();
    EXPECT_GE(cores, 1u);
    EXPECT_LE(cores, std::max(1u, std::thread::hardware_concurrency()));
}

#ifdef __linux__
// Bound to one CPU, as `taskset -c 0` binds a program, one core is what it may use, whatever
// the machine has.
TEST(AllowedCores, FollowTheAffinity) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    std::size_t first = 0;
    while (!CPU_ISSET(first, &before)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t cores = AllowedCoreCount();
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(cores, 1u);
}
#endif

}  // namespace
}  // namespace stadivox
