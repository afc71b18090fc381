#include "core/lutris_config.h"

#include <yaml-cpp/yaml.h>

#include <exception>

namespace stadivox {

std::optional<std::string> LutrisPrefixIn(std::string_view yaml) {
    // yaml-cpp reports a malformed file, and a wrongly typed node, by throwing: here that is a
    // file that names no prefix.
    try {
        const YAML::Node file = YAML::Load(std::string(yaml));
        if (!file.IsMap()) {
            return std::nullopt;
        }
        const YAML::Node game = file["game"];
        if (!game.IsMap()) {
            return std::nullopt;
        }
        const YAML::Node prefix = game["prefix"];
        if (!prefix.IsScalar()) {
            return std::nullopt;
        }
        std::string text = prefix.Scalar();
        if (text.empty()) {
            return std::nullopt;
        }
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace stadivox
