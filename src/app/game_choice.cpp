#include "app/game_choice.h"

#include "app/start_up.h"

namespace stadivox {

std::expected<std::string, std::vector<FoundGame>> ChooseGame(
    const fs::path& settingsFolder, const GameRegistry& keys,
    const std::function<std::vector<FoundGame>()>& findGames) {
    if (const auto settings = LoadSettings(SettingsFile(settingsFolder));
        settings && !settings->gameFolder.empty()) {
        return settings->gameFolder;
    }
    if (auto folder = FolderOfGameKeys(keys)) {
        return std::move(*folder);
    }
    std::vector<FoundGame> games = findGames();
    if (games.size() == 1) {
        return games.front().folder;
    }
    return std::unexpected(std::move(games));
}

}  // namespace stadivox
