#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/game_folder.h"
#include "core/match_sounds_text.h"
#include "core/wav_facts.h"

namespace stadivox {

// A chant file in the game's sounds folder.
struct ChantFile {
    std::string name;  // as stored on disk
    std::uint64_t size = 0;
    std::optional<WavFacts> wav;  // empty when the file is no WAV file
};

enum class Finding {
    FileWithoutLine,  // the game never plays it
    LineWithoutFile,  // the game looks for a sound that is not there
    LineTwice,        // the same chant listed more than once
    NameCase,         // the file's name differs from fm_pl_<ID>.wav only in letter case
    NotPlayable,      // not a PCM WAV file the game can play
    SizeMismatch,     // a WAV header that disagrees with the file's size (WavFacts::SizeAgrees)
};

// A short name for scripts: "file-without-line", "line-without-file", ...
std::string_view FindingName(Finding finding);

// One chant of a game: its files (normally one) and the numbers (from 1) of its list lines.
struct CatalogueChant {
    ChantRef chant;
    std::vector<ChantFile> files;
    std::vector<std::size_t> lines;
    std::vector<Finding> findings;
};

struct Catalogue {
    std::vector<CatalogueChant> chants;  // players first, then teams, by ID
    // Temporary files of Stadivox's own naming ("~1a2b3c.tmp") in the sounds folder or beside
    // the list that no running program is writing: what a killed run left. Paths from the game
    // folder ("data/sounds/~1a2b3c.tmp").
    std::vector<std::string> leftovers;

    bool Clean() const;
};

// Reads the game's match-sounds list and sounds folder and joins them into chants. A missing
// sounds folder holds no chant files; a missing or unreadable list, or a sounds folder that
// cannot be listed, is an error.
std::expected<Catalogue, std::string> ReadCatalogue(const GameFolder& game);

// What a change of the chants did.
struct ChantChange {
    std::size_t linesAdded = 0;
    std::size_t linesRemoved = 0;
    std::size_t filesRemoved = 0;
    // Chants a repair left without a line because `check` finds more wrong with them than the
    // missing line (a file the game cannot play, say), with their findings.
    std::vector<CatalogueChant> notRegistered{};
    std::size_t leftoversRemoved = 0;
    // The oldest changes the history dropped to make room for this one.
    std::vector<std::string> historyDropped{};
};

// Removes a chant: exactly its list lines (every other byte of the list stays) and its files.
// The new list is written first, then the files go, then the new list takes the old one's
// place; a failure on the way leaves files and list as they were. Fails, changing nothing,
// when the game has no such chant. Kept in the game's history; holds the game's lock.
std::expected<ChantChange, std::string> RemoveChant(const GameFolder& game, const ChantRef& chant);
// Removes several chants the same way, as one change of the history: one undo brings them all
// back. Fails, changing nothing, when the game lacks any of them.
std::expected<ChantChange, std::string> RemoveChants(const GameFolder& game,
                                                     const std::vector<ChantRef>& chants);

// Registers every chant file that has no list line, by the install's rule, when that is all
// `check` finds wrong with it; with `dropMissing` also removes the lines whose file is missing
// (refused when there is no sounds folder). Removes leftover temporary files. Kept in the
// game's history; holds the game's lock.
std::expected<ChantChange, std::string> RepairChants(const GameFolder& game, bool dropMissing);

}  // namespace stadivox
