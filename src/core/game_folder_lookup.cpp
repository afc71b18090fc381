#include "core/game_folder_lookup.h"

namespace stadivox {

std::string FindGameFolder(const GameRegistry& registry) {
    for (const std::string_view key : {kDemoKey, kFullGameKey}) {
        if (const auto opened = registry.Open(key)) {
            return opened->path.value_or(std::string());
        }
    }
    return registry.Fallback();
}

}  // namespace stadivox
