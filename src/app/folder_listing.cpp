#include "app/folder_listing.h"

#include <algorithm>
#include <cctype>

#include "core/game_folder.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

// Alphabetical without regard to case, ties broken by the bytes so the order is total.
bool Alphabetical(const std::string& a, const std::string& b) {
    const auto lowerLess = [](char x, char y) {
        return static_cast<unsigned char>(AsciiLower(x)) <
               static_cast<unsigned char>(AsciiLower(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess)) {
        return true;
    }
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess)) {
        return false;
    }
    return a < b;
}

// Files that are both hidden and system are left out; any other file is listed.
bool IsListedFile(const fs::path& file) {
    const HiddenMarks marks = ReadHiddenMarks(file);
    return !(marks.hidden && marks.system);
}

// Hidden and system folders are left out.
bool IsListedFolder(const fs::path& folder) {
    const HiddenMarks marks = ReadHiddenMarks(folder);
    return !marks.hidden && !marks.system;
}

}  // namespace

std::vector<std::string> ListMatchingFiles(const fs::path& folder, std::string_view mask) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = Utf8FromPath(it->path().filename());
        std::error_code statusError;
        if (MatchesMask(name, mask) && !it->is_directory(statusError) && !statusError &&
            IsListedFile(it->path())) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), Alphabetical);
    return names;
}

std::vector<std::string> ListSubfolders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = Utf8FromPath(it->path().filename());
        std::error_code statusError;
        if (it->is_directory(statusError) && !statusError && IsListedFolder(it->path())) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), Alphabetical);
    return names;
}

bool CanEnterFolder(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    return !error;
}

fs::path StartingFolder() {
#ifdef _WIN32
    return PathFromUtf8("C:\\");
#else
    return PathFromUtf8("/");
#endif
}

std::optional<std::string> EnterFolder(const fs::path& folder) {
    if (!CanEnterFolder(folder)) {
        return std::nullopt;
    }
    std::error_code error;
    fs::current_path(folder, error);
    if (error) {
        return std::nullopt;
    }
    return FolderText(folder);
}

std::string FolderText(const fs::path& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(folder, error).lexically_normal();
    std::string text = Utf8FromPath(absolute);
    const std::string root = Utf8FromPath(absolute.root_path());
    while (text.size() > root.size() && EndsWithSeparator(text)) {
        text.pop_back();
    }
    return text;
}

bool IsAbsoluteFolderText(std::string_view text) {
#ifdef _WIN32
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
#else
    return text.starts_with('/');
#endif
}

std::vector<FolderEntry> FolderListEntries(const fs::path& current) {
    std::vector<FolderEntry> entries;
    int depth = 0;
    fs::path walked;
    for (const fs::path& part : current) {
        walked /= part;
        if (part.empty() || walked == current.root_name()) {
            continue;
        }
        entries.push_back(
            FolderEntry{Utf8FromPath(depth == 0 ? walked : part), walked, depth, true});
        ++depth;
    }
    for (std::string& name : ListSubfolders(current)) {
        fs::path path = current / PathFromUtf8(name);
        entries.push_back(FolderEntry{std::move(name), std::move(path), depth, false});
    }
    return entries;
}

bool SavedFolderMovesList(std::string_view saved, std::string_view current) {
    return !saved.empty() && saved != current && IsAbsoluteFolderText(saved);
}

}  // namespace stadivox
