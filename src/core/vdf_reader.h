#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace stadivox {

// One entry of a file in Valve's text format (KeyValues: libraryfolders.vdf, appmanifest_*.acf):
// a key with either a text or a block of entries.
struct VdfEntry {
    std::string key;
    std::string text;
    std::vector<VdfEntry> entries;
    bool block = false;

    // The first entry of the block with the key; Steam's keys ignore letter case.
    const VdfEntry* Find(std::string_view name) const;
    // The text of that entry when it is a text; empty otherwise.
    std::string TextOf(std::string_view name) const;
};

// Blocks nested deeper than this make the file unreadable: Steam's files nest three deep, and a
// reader must not follow a file of braces down without end.
inline constexpr std::size_t kMaxVdfDepth = 32;

// The entries at the top of a file. Quoted and bare tokens, "//" comments, conditions such as
// [$WIN32] after a value (ignored), and the escapes \\ \" \n \t in quoted tokens. A file that
// ends inside a block or a quote, closes a block it never opened or leaves a key without a value
// is no file of this format: the error names what is wrong.
std::expected<std::vector<VdfEntry>, std::string> ReadVdf(std::string_view text);

}  // namespace stadivox
