#include "core/game_folder.h"

#include <cstdint>

#include "core/file_system.h"

namespace stadivox {
namespace {

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

#ifdef _WIN32
std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<std::uint8_t>(c);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}
#endif

}  // namespace

bool EndsWithSeparator(std::string_view folder) {
    return !folder.empty() && IsSeparator(folder.back());
}

std::string WithTrailingSeparator(std::string_view folder) {
    std::string text(folder);
    if (!EndsWithSeparator(text)) {
        text += kPathSeparator;
    }
    return text;
}

bool ExceedsPathLimit(std::string_view pathText) {
#ifdef _WIN32
    return Utf16Length(pathText) > kMaxPathLength;
#else
    return pathText.size() > kMaxPathLength;
#endif
}

std::string_view ExtensionOf(std::string_view filePath) {
#ifdef _WIN32
    constexpr std::string_view kNameStops = "\\/:";
#else
    constexpr std::string_view kNameStops = "/";
#endif
    const std::size_t nameStart = filePath.find_last_of(kNameStops);
    const std::size_t dot = filePath.rfind('.');
    if (dot == std::string_view::npos || (nameStart != std::string_view::npos && dot < nameStart)) {
        return {};
    }
    return filePath.substr(dot);
}

std::string GameFolder::SoundsFolder() const {
    return WithTrailingSeparator(text_) + std::string(kSoundsFolder);
}

std::string GameFolder::MatchSoundsList() const {
    return WithTrailingSeparator(text_) + std::string(kMatchSoundsList);
}

std::string GameFolder::ChantFile(ChantKind kind, std::string_view id) const {
    return SoundsFolder() + ChantFileName(kind, id);
}

bool GameFolder::HasMatchSoundsList() const {
    const std::string list = MatchSoundsList();
    return !ExceedsPathLimit(list) && IsExistingFile(PathFromUtf8(list));
}

std::expected<GameFolder, SoundsFolderError> PrepareSoundsFolder(std::string_view gameFolderText) {
    // An empty text names no folder, not the current one.
    if (gameFolderText.empty() ||
        !IsExistingFolder(PathFromUtf8(WithTrailingSeparator(gameFolderText)))) {
        return std::unexpected(SoundsFolderError::NoGameFolder);
    }
    GameFolder game{std::string(gameFolderText)};
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    if (!IsExistingFolder(sounds)) {
        std::error_code ignored;
        fs::create_directories(sounds, ignored);
    }
    if (!IsExistingFolder(sounds)) {
        return std::unexpected(SoundsFolderError::CannotCreate);
    }
    return game;
}

}  // namespace stadivox
