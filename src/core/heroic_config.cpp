#include "core/heroic_config.h"

#include <nlohmann/json.hpp>

namespace stadivox {

std::vector<std::string> HeroicPrefixesIn(std::string_view json) {
    std::vector<std::string> prefixes;
    // Without exceptions: a malformed file gives a discarded value.
    const auto file = nlohmann::ordered_json::parse(json.begin(), json.end(), nullptr, false);
    if (!file.is_object()) {
        return prefixes;
    }
    for (const auto& game : file) {
        if (!game.is_object()) {
            continue;
        }
        const auto prefix = game.find("winePrefix");
        if (prefix != game.end() && prefix->is_string() &&
            !prefix->get_ref<const std::string&>().empty()) {
            prefixes.push_back(prefix->get<std::string>());
        }
    }
    return prefixes;
}

}  // namespace stadivox
