/*
 * Joins and measures path texts as UTF-8 strings, by the rules of the platform the program is
 * built for, without touching the disk.
 */
#include "paths.h"

#include <cstdint>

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
        // Continuation bytes (10xxxxxx) add nothing, so each character counts once, at its lead
        // byte. A lead from 0xF0 up starts a four-byte character, which UTF-16 writes as two
        // units.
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

std::string MatchSoundsListPath(std::string_view gameFolderText) {
    return WithTrailingSeparator(gameFolderText) + std::string(kMatchSoundsList);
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
    // A dot before the name belongs to a folder: in "v1.2/horn" the dot is at 2 and the separator
    // at 4, so the result is empty.
    if (dot == std::string_view::npos || (nameStart != std::string_view::npos && dot < nameStart)) {
        return {};
    }
    return filePath.substr(dot);
}

}  // namespace stadivox
