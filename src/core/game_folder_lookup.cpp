#include "core/game_folder_lookup.h"

namespace stadivox {

std::optional<std::string> FolderOfGameKeys(const GameRegistry& registry) {
    for (const std::string_view key : {kDemoKey, kFullGameKey}) {
        if (const auto opened = registry.Open(key)) {
            return opened->path.value_or(std::string());
        }
    }
    return std::nullopt;
}

std::string FindGameFolder(const GameRegistry& registry) {
    // The fallback may search the disk: only when no key opened.
    if (auto folder = FolderOfGameKeys(registry)) {
        return std::move(*folder);
    }
    return registry.Fallback();
}

}  // namespace stadivox
