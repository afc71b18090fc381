#include "core/chant_shape.h"

#include <charconv>
#include <cmath>

namespace stadivox {
namespace {

// The whole text as a number, or nothing: "12abc", "" and " 12" are no numbers.
std::optional<double> WholeNumber(std::string_view text) {
    double value = 0;
    // Plain decimals, as people type them and settings.ini keeps them: no exponent.
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::expected<LoudnessTarget, std::string> ParseLoudnessTarget(std::string_view text) {
    if (text == "game") {
        return LoudnessTarget{};
    }
    const auto lufs = WholeNumber(text);
    if (!lufs || !(*lufs < 0) || *lufs < -70) {
        return std::unexpected(
            "The loudness must be a number of LUFS from -70 to below 0, or \"game\": " +
            std::string(text));
    }
    return LoudnessTarget{*lufs};
}

std::expected<double, std::string> ParseSeconds(std::string_view text) {
    const auto seconds = WholeNumber(text);
    if (!seconds || *seconds < 0) {
        return std::unexpected("not a number of seconds, zero or more: " + std::string(text));
    }
    return *seconds;
}

}  // namespace stadivox
