#include "app/folder_list_moves.h"

#include "core/text_encoding.h"

namespace stadivox {
namespace {

// Decodes one code point of valid UTF-8 at `at`, moving past it.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    at += length;
    return code;
}

// Lower case for the letters folder names are written in here: Latin and Cyrillic.
char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return c - U'A' + U'a';
    }
    if (c >= 0x0410 && c <= 0x042F) {  // А..Я
        return c + 0x20;
    }
    if (c >= 0x0400 && c <= 0x040F) {  // Ѐ..Џ, Ё among them
        return c + 0x50;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {  // Latin-1 capitals
        return c + 0x20;
    }
    return c;
}

}  // namespace

bool NameStartsWith(std::string_view name, std::string_view typed) {
    const std::string shown = DisplayName(name);
    const std::string wanted = DisplayName(typed);
    std::size_t inName = 0;
    std::size_t inTyped = 0;
    while (inTyped < wanted.size()) {
        if (inName >= shown.size() ||
            FoldCase(NextCodePoint(shown, inName)) != FoldCase(NextCodePoint(wanted, inTyped))) {
            return false;
        }
    }
    return true;
}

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
    typed_.clear();
    found_.reset();
    if (FolderText(entry) == current_) {
        return;
    }
    if (!MoveTo(entry)) {
        ShowEntries();
    }
}

void FolderListMoves::ShowEntries() {
    typed_.clear();
    found_.reset();
    entries_ = FolderListEntries(PathFromUtf8(current_));
    show_(entries_);
}

void FolderListMoves::ChooseAt(std::size_t index) {
    if (index < entries_.size()) {
        // A copy: the move replaces the entries.
        const fs::path entry = entries_[index].path;
        Choose(entry);
    }
}

void FolderListMoves::Clicked(std::size_t index) {
    ChooseAt(index);
}

void FolderListMoves::SelectedByKeys() {
    typed_.clear();
    found_.reset();
}

void FolderListMoves::Confirmed(std::size_t index) {
    ChooseAt(index);
}

std::optional<std::size_t> FolderListMoves::Typed(std::string_view character,
                                                  std::optional<std::size_t> selected) {
    const bool newPrefix = typed_.empty();
    typed_ += character;
    // A new prefix looks past the selection, so that typing a letter again finds the next name
    // with it; a longer prefix may still be the selected name's.
    std::size_t start = selected ? *selected + (newPrefix ? 1 : 0) : 0;
    std::string_view wanted = typed_;
    // The same letter typed again and again steps through the names that start with it, as
    // long as no name starts with the repeated letters themselves.
    bool oneLetterRepeated = !character.empty() && typed_.size() > character.size() &&
                             typed_.size() % character.size() == 0;
    for (std::size_t at = 0; oneLetterRepeated && at < typed_.size(); at += character.size()) {
        oneLetterRepeated = std::string_view(typed_).substr(at, character.size()) == character;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (std::size_t step = 0; step < entries_.size(); ++step) {
            const std::size_t index = (start + step) % entries_.size();
            if (NameStartsWith(entries_[index].name, wanted)) {
                found_ = index;
                return index;
            }
        }
        if (!oneLetterRepeated) {
            break;
        }
        wanted = character;
        start = selected ? *selected + 1 : 0;
    }
    // Nothing is moved to on the pause that the player did not see selected.
    found_.reset();
    return std::nullopt;
}

void FolderListMoves::TypingPaused() {
    const std::optional<std::size_t> found = found_;
    typed_.clear();
    found_.reset();
    if (found) {
        ChooseAt(*found);
    }
}

}  // namespace stadivox
