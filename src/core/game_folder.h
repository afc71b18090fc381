#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core/chant.h"

namespace stadivox {

// Folder texts are joined with the platform's separator; on Windows a "/" the user typed
// also counts as a trailing separator.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr std::string_view kSoundsFolder = "data\\sounds\\";
inline constexpr std::string_view kMatchSoundsList = "data\\match events\\match_sounds.cfg";
// MAX_PATH less the terminating zero, counted in UTF-16 units.
inline constexpr std::size_t kMaxPathLength = 259;
#else
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kSoundsFolder = "data/sounds/";
inline constexpr std::string_view kMatchSoundsList = "data/match events/match_sounds.cfg";
// PATH_MAX less the terminating zero, counted in bytes.
inline constexpr std::size_t kMaxPathLength = 4095;
#endif

bool EndsWithSeparator(std::string_view folder);

// The folder text with a separator appended when its last character is not one already.
std::string WithTrailingSeparator(std::string_view folder);

// Whether a path text is longer than the platform lets a file path be.
bool ExceedsPathLimit(std::string_view pathText);

// The part of the file name from its last "." on, dot included; empty when the name (what
// follows the last separator or drive colon) holds no dot.
std::string_view ExtensionOf(std::string_view filePath);

// The folder of an installed game as the user typed it, and where the chants go in it. Texts
// are UTF-8 (on Linux the file system's own bytes).
class GameFolder {
public:
    explicit GameFolder(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    // Ends in a separator.
    std::string SoundsFolder() const;
    std::string MatchSoundsList() const;
    std::string ChantFile(ChantKind kind, std::string_view id) const;

    // The list exists as a file, and its path is one the platform can open; a longer path
    // counts as no list at all.
    bool HasMatchSoundsList() const;

private:
    std::string text_;
};

enum class SoundsFolderError {
    NoGameFolder,  // the text is empty or names no folder
    CannotCreate,  // the sounds folder is missing and could not be made
};

// Makes sure the game folder exists and holds a sounds folder, creating the sounds folder (and
// "data" above it) when missing.
std::expected<GameFolder, SoundsFolderError> PrepareSoundsFolder(std::string_view gameFolderText);

}  // namespace stadivox
