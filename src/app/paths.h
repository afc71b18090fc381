#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

std::string MatchSoundsListPath(std::string_view gameFolderText);

// Whether a path text is longer than the platform lets a file path be.
bool ExceedsPathLimit(std::string_view pathText);

// The part of the file name from its last "." on, dot included; empty when the name (what
// follows the last separator or drive colon) holds no dot.
std::string_view ExtensionOf(std::string_view filePath);

}  // namespace stadivox
