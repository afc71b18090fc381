#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/folder_listing.h"
#include "core/file_system.h"

namespace stadivox {

// How the folder list moves, the same in every shell: only to a folder that can be entered,
// which becomes the process's current folder; the shell's list shows the entries and tells the
// linked controls.
class FolderListMoves {
public:
    using EntriesShown = std::function<void(const std::vector<FolderEntry>& entries)>;
    using FolderChanged = std::function<void(const std::string& folder)>;

    FolderListMoves(EntriesShown show, FolderChanged changed)
        : show_(std::move(show)), changed_(std::move(changed)) {}

    // Moves to the folder, shows its entries and tells of the move. False, and nothing changes,
    // when the folder cannot be entered.
    bool MoveTo(const fs::path& folder);
    // An entry chosen in the list: a move unless it is the current folder. One that cannot be
    // entered leaves the list where it was, its entries shown again.
    void Choose(const fs::path& entry);
    // The folder's text as the list shows it (FolderText): UTF-8, on Linux the file system's
    // own bytes.
    const std::string& current() const { return current_; }

private:
    void ShowEntries() { show_(FolderListEntries(PathFromUtf8(current_))); }

    EntriesShown show_;
    FolderChanged changed_;
    std::string current_;
};

}  // namespace stadivox
