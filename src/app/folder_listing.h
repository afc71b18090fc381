#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace stadivox {

inline constexpr std::string_view kAudioMask = "*.mp3;*.wav";

// Whether a file name matches one of the ";"-separated patterns of a mask, where "*" matches
// any run of characters and "?" one character, without regard to ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// The names of the files (not folders) in `folder` that match `mask`, in alphabetical order,
// without files that are both hidden and system. A folder that cannot be read gives an empty
// list.
std::vector<std::string> ListMatchingFiles(const fs::path& folder, std::string_view mask);

// The names of the subfolders of `folder`, alphabetical, without hidden ones.
std::vector<std::string> ListSubfolders(const fs::path& folder);

// Whether the folder exists and its entries can be read.
bool CanEnterFolder(const fs::path& folder);

// A folder's path as the folder list shows it: absolute, normalised, with no trailing
// separator except for a root.
std::string FolderText(const fs::path& folder);

// Whether a text names an absolute folder path ("C:\..." on Windows, "/..." elsewhere).
bool IsAbsoluteFolderText(std::string_view text);

}  // namespace stadivox
