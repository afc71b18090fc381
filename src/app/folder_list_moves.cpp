#include "app/folder_list_moves.h"

#include <optional>

namespace stadivox {

bool FolderListMoves::MoveTo(const fs::path& folder) {
    std::optional<std::string> entered = EnterFolder(folder);
    if (!entered) {
        return false;
    }
    current_ = std::move(*entered);
    ShowEntries();
    changed_(current_);
    return true;
}

void FolderListMoves::Choose(const fs::path& entry) {
    if (FolderText(entry) == current_) {
        return;
    }
    if (!MoveTo(entry)) {
        ShowEntries();
    }
}

}  // namespace stadivox
