#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stadivox {

// The Wine prefix a Lutris game file (games/<slug>.yml) names under game: prefix:, as written
// (a leading "~" stays); none when the file is no YAML, or names no prefix as a text.
std::optional<std::string> LutrisPrefixIn(std::string_view yaml);

}  // namespace stadivox
