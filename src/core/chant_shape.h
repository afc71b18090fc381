#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace stadivox {

// What a player asks of a chant before it goes into the game: a part cut out of a longer
// recording, faded in from and out to silence, and brought to a loudness. Times are seconds,
// cut to the sample.
struct ChantShape {
    std::optional<double> start;
    std::optional<double> end;
    double fadeIn = 0;
    double fadeOut = 0;
    std::optional<double> loudness;  // LUFS

    bool AsksForAnything() const {
        return start || end || fadeIn > 0 || fadeOut > 0 || loudness.has_value();
    }
};

// The loudness a chant is brought to: a number of LUFS, or "the game's": the median loudness of
// the chants the game holds already.
struct LoudnessTarget {
    std::optional<double> lufs;  // empty: match the game
};

// "game", or a number of LUFS from -70 to below zero: the loudness a player asks for, as the
// command line, list files and settings.ini spell it.
std::expected<LoudnessTarget, std::string> ParseLoudnessTarget(std::string_view text);

// A time in seconds as the command line and list files spell it: a number, zero or more.
std::expected<double, std::string> ParseSeconds(std::string_view text);

}  // namespace stadivox
