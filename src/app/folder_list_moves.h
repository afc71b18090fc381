#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/folder_listing.h"
#include "core/file_system.h"

namespace stadivox {

// How the folder list moves, the same in every shell: only to a folder that can be entered,
// which becomes the process's current folder; the shell's list shows the entries and tells the
// linked controls.
//
// A click moves at once. The keyboard only selects: the arrow keys and typed letters pick an
// entry, and the list moves to it on Enter, or, for typed letters, once the typing pauses for
// kTypingPause. So the keyboard can walk past folders on the way to the one it wants. Letters
// typed within the pause add up to one prefix, as in a file manager: "dow" finds Downloads
// behind Desktop.
class FolderListMoves {
public:
    using EntriesShown = std::function<void(const std::vector<FolderEntry>& entries)>;
    using FolderChanged = std::function<void(const std::string& folder)>;

    // Long enough to type a name's first letters, short enough not to be waited for.
    static constexpr std::chrono::milliseconds kTypingPause{700};

    FolderListMoves(EntriesShown show, FolderChanged changed)
        : show_(std::move(show)), changed_(std::move(changed)) {}

    // Moves to the folder, shows its entries and tells of the move. False, and nothing changes,
    // when the folder cannot be entered.
    bool MoveTo(const fs::path& folder);
    // An entry chosen in the list: a move unless it is the current folder. One that cannot be
    // entered leaves the list where it was, its entries shown again.
    void Choose(const fs::path& entry);

    // The entry at `index` of those shown was selected by a click: the list moves at once.
    void Clicked(std::size_t index);
    // The arrow keys (or the like) moved the selection: nothing moves until Enter. Ends any
    // typed prefix.
    void SelectedByKeys();
    // Enter on the entry at `index`: the list moves to it.
    void Confirmed(std::size_t index);
    // One typed character (UTF-8) while `selected` is the list's selection. Gives the entry the
    // list is to select, the first from the selection on whose name starts with all the letters
    // typed since the last pause, without regard to case; none, and the selection stays, when
    // no name does. After each character the shell waits kTypingPause (again from the start)
    // and then calls TypingPaused.
    std::optional<std::size_t> Typed(std::string_view character,
                                     std::optional<std::size_t> selected);
    // The typing paused: the list moves to the entry the typing found, if any.
    void TypingPaused();

    // The folder's text as the list shows it (FolderText): UTF-8, on Linux the file system's
    // own bytes.
    const std::string& current() const { return current_; }
    const std::vector<FolderEntry>& entries() const { return entries_; }

private:
    void ShowEntries();
    void ChooseAt(std::size_t index);

    EntriesShown show_;
    FolderChanged changed_;
    std::string current_;
    std::vector<FolderEntry> entries_;
    std::string typed_;
    std::optional<std::size_t> found_;  // what the typed prefix selected, moved to on a pause
};

// Whether a folder's name starts with the typed text, without regard to the case of Latin and
// Cyrillic letters. Names that are not UTF-8 are compared as they are shown.
bool NameStartsWith(std::string_view name, std::string_view typed);

}  // namespace stadivox
