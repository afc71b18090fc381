#include "core/game_locations.h"

#include <algorithm>

#include "core/game_folder.h"

namespace stadivox {
namespace {

// The platform's registry, and past its fallback the places players keep the game: the first
// game found there is taken where neither of the game's keys opens.
class SearchingGameRegistry final : public GameRegistry {
public:
    explicit SearchingGameRegistry(const GameRegistry& keys) : keys_(keys) {}

    std::optional<Key> Open(std::string_view key) const override { return keys_.Open(key); }

    std::string Fallback() const override {
        const std::vector<FoundGame> games = FindInstalledGames();
        return games.empty() ? keys_.Fallback() : games.front().folder;
    }
    std::string LastResort() const override { return keys_.Fallback(); }

private:
    const GameRegistry& keys_;
};

}  // namespace

std::string_view SourceName(GameSource source) {
    switch (source) {
        case GameSource::Wine:
            return "wine";
        case GameSource::Proton:
            return "proton";
        case GameSource::Steam:
            return "steam";
        case GameSource::Lutris:
            return "lutris";
        case GameSource::Bottles:
            return "bottles";
        case GameSource::Heroic:
            return "heroic";
        case GameSource::PlayOnLinux:
            return "playonlinux";
        case GameSource::CrossOver:
            return "crossover";
        case GameSource::Registry:
            return "registry";
    }
    return "unknown";
}

std::string_view EditionName(GameEdition edition) {
    return edition == GameEdition::Demo ? "demo" : "full";
}

bool HoldsGame(const fs::path& folder) {
    std::error_code error;
    return fs::is_directory(folder / "data", error);
}

std::optional<std::string> ReadLauncherFile(const fs::path& file, std::uintmax_t maxSize) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > maxSize) {
        return std::nullopt;
    }
    // Read into room for the size taken and a byte more, so that a file that has grown since
    // shows: a prefix's registry is megabytes, and every prefix's is read.
    try {
        File opened = File::Open(file, FileAccess::ReadSharedForReading);
        std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
        std::size_t filled = 0;
        while (true) {
            if (filled == bytes.size()) {
                if (bytes.size() > maxSize) {
                    return std::nullopt;
                }
                bytes.resize(static_cast<std::size_t>(
                    std::min<std::uintmax_t>(bytes.size() * 2, maxSize + 1)));
            }
            const std::size_t count = opened.Read(bytes.data() + filled, bytes.size() - filled);
            if (count == 0) {
                break;
            }
            filled += count;
        }
        bytes.resize(filled);
        return bytes;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

void FoundGames::Add(const fs::path& folder, GameSource source, GameEdition edition) {
    if (!HoldsGame(folder)) {
        return;
    }
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error || std::find(seen_.begin(), seen_.end(), canonical) != seen_.end()) {
        return;
    }
    seen_.push_back(canonical);
    std::string text = Utf8FromPath(folder.lexically_normal());
    while (text.size() > 1 && EndsWithSeparator(text) && !text.ends_with(":\\")) {
        text.pop_back();
    }
    games_.push_back(FoundGame{std::move(text), source, edition});
}

const GameRegistry& SystemGameRegistry() {
    static const SearchingGameRegistry registry(MachineGameRegistry());
    return registry;
}

}  // namespace stadivox
