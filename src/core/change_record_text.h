#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/change_history.h"

namespace stadivox {

// The text of a change's record, change.txt: one "key=value" line per fact. The history lives in
// the game's folder, which others can write too (a shared Wine prefix, a game downloaded with its
// chants), so a record is read as outside input: every value must be one this program writes,
// or the whole record is refused and nothing it names is touched.

// The format of the records this program writes, on their first line ("format=1"). A record
// without that line is of the first release's layout, which is read as before. A later format
// or an unknown kind is a newer Stadivox's: never undone, pruned or taken for debris here.
inline constexpr std::uint64_t kRecordFormat = 1;

enum class ChangeState { Open, Done, Undoing };

enum class ListKeeping { None, Bytes, Size };

// A chant file as a change left it: none, or its size and the hash of its bytes.
struct FileLeft {
    bool exists = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileLeft&) const = default;
};

struct StoredFile {
    std::string name;  // a chant file's name in the sounds folder
    bool existed = false;
    // What the finished change left; empty while it is made, and in the first release's records.
    std::optional<FileLeft> left;
};

struct StoredChange {
    ChangeRecord record;
    ChangeState state = ChangeState::Done;
    ListKeeping list = ListKeeping::None;
    std::uint64_t listSize = 0;  // for ListKeeping::Size: the list's size before the change
    // The hash of the list the change left (once done) or is to leave (while it is made); empty
    // where it is not known, as in the open records of the first release.
    std::optional<std::uint64_t> afterHash;
    // For ListKeeping::Size: the hash of the list before the change (a list of listSize bytes).
    std::optional<std::uint64_t> beforeHash;
    std::vector<StoredFile> files;
    std::uint64_t format = kRecordFormat;  // 0: the first release's, written without the line
};

// A chant file's name as the game reads it and as a record may name it: fm_pl_<digits>.wav or
// fm_tm_<digits>.wav in any letter case, one name and nothing else (no folder, no drive, no
// stream), so that joined onto the sounds folder it stays there.
bool IsChantFileName(std::string_view name);

std::string RecordText(const StoredChange& change);

// Why a record's text was refused: which line holds a value this program never writes
// ("kept=", "no time="), never the value itself, which may be anything; or that it is a newer
// Stadivox's.
struct RecordRefusal {
    std::string why;
    bool newer = false;
};

// The change, or why its text is not one this program wrote. `number` is the record's folder's.
std::variant<StoredChange, RecordRefusal> ReadRecordText(std::string_view text,
                                                         std::uint64_t number);

}  // namespace stadivox
