#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chant_source.h"
#include "core/file_system.h"

namespace stadivox {

// The names of the files (not folders) in `folder` that match `mask`, in alphabetical order,
// without files that are both hidden and system. A folder that cannot be read gives an empty
// list.
std::vector<std::string> ListMatchingFiles(const fs::path& folder, std::string_view mask);

// The names of the subfolders of `folder`, alphabetical, without hidden ones.
std::vector<std::string> ListSubfolders(const fs::path& folder);

// Whether the folder exists and its entries can be read.
bool CanEnterFolder(const fs::path& folder);

// Where the folder list starts before any setting moves it: "C:\" on Windows, "/" elsewhere.
fs::path StartingFolder();

// One move of the folder list: the folder becomes the process's current folder, and its text as
// the list shows it (FolderText) is returned. Empty, and nothing changed, when the folder cannot
// be entered.
std::optional<std::string> EnterFolder(const fs::path& folder);

// A folder's path as the folder list shows it: absolute, normalised, with no trailing
// separator except for a root.
std::string FolderText(const fs::path& folder);

// One line of the folder list: the root of the current folder's drive and each folder on the way
// down to the current folder (the chain, the last of it current), then the current folder's
// subfolders, one level deeper than the chain's last entry.
struct FolderEntry {
    std::string name;  // as stored on disk; the drive's root in full for the first entry
    fs::path path;
    int depth =
        0;  // chain entries count from 0 at the root; subfolders all have the chain's length
    bool inChain = true;
};
std::vector<FolderEntry> FolderListEntries(const fs::path& current);

// Whether a saved folder text moves the folder list at start-up: an empty text, the list's
// current folder or a text that is not an absolute path leave it where it is.
bool SavedFolderMovesList(std::string_view saved, std::string_view current);

// Whether a text names an absolute folder path ("C:\..." on Windows, "/..." elsewhere).
bool IsAbsoluteFolderText(std::string_view text);

}  // namespace stadivox
