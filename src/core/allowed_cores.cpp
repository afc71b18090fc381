/*
 * Works out how many CPUs a cgroup quota amounts to from the text of its files. Both public
 * functions parse their text with Number and leave the division to CoresOf, and text that is no
 * number ends as an empty result, the same as no quota.
 */
#include "core/allowed_cores.h"

#include <charconv>
#include <cstdint>

namespace stadivox {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

std::optional<std::int64_t> Number(std::string_view text) {
    text = Trimmed(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "100000x" is refused instead of being read as 100000.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::size_t> CoresOf(std::optional<std::int64_t> quota,
                                   std::optional<std::int64_t> period) {
    // This is where v1's quota of -1 becomes "no quota"; it also keeps the division below from a
    // period of 0.
    if (!quota || !period || *quota <= 0 || *period <= 0) {
        return std::nullopt;
    }
    // Rounds up: 150000 over 100000 gives 249999 / 100000, which is 2.
    return static_cast<std::size_t>((*quota + *period - 1) / *period);
}

}  // namespace

std::optional<std::size_t> CoresOfCpuMax(std::string_view cpuMax) {
    cpuMax = Trimmed(cpuMax);
    const std::size_t blank = cpuMax.find(' ');
    if (blank == std::string_view::npos || cpuMax.substr(0, blank) == "max") {
        return std::nullopt;
    }
    return CoresOf(Number(cpuMax.substr(0, blank)), Number(cpuMax.substr(blank + 1)));
}

std::optional<std::size_t> CoresOfCfsQuota(std::string_view quota, std::string_view period) {
    return CoresOf(Number(quota), Number(period));
}

}  // namespace stadivox
