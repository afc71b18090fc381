/*
 * Turns a change into the "key=value" lines of its record and reads them back, working on text
 * alone without touching the disk. RecordText writes the lines; ReadRecordText settles the format
 * first, checks each line as it comes, and then checks what only the whole record can show. The
 * result is either a complete change or a RecordRefusal that names what was wrong and flags a
 * format or kind of a later program. The helpers accept only the exact forms the writer uses or
 * used, so a damaged record is refused and not half understood.
 */
#include "core/change_record_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>

#include "core/chant.h"
#include "core/match_sounds_text.h"

namespace stadivox {
namespace {

// Compares with ASCII digits directly, so the locale plays no part.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsDigits(std::string_view text) {
    // The test for empty is needed because all_of is true of an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// A whole decimal number of at most 20 digits that fits in 64 bits.
std::optional<std::uint64_t> DecimalNumber(std::string_view text) {
    std::uint64_t number = 0;
    // The largest 64-bit number, 18446744073709551615, has 20 digits. Signs and spaces fail the
    // digit test, which from_chars alone would not do for a minus on other types or for trailing
    // text.
    if (!IsDigits(text) || text.size() > 20) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Twenty digits can still be too many: 99999999999999999999 passes the length test and is
    // refused here as out of range.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// Sixteen lower-case hex digits, as the hashes are written.
std::optional<std::uint64_t> HashNumber(std::string_view text) {
    std::uint64_t number = 0;
    if (text.size() != 16 || !std::all_of(text.begin(), text.end(), [](char c) {
            return IsDigit(c) || (c >= 'a' && c <= 'f');
        })) {
        return std::nullopt;
    }
    // The result needs no check: sixteen hex digits always parse and always fit in 64 bits.
    std::from_chars(text.data(), text.data() + text.size(), number, 16);
    return number;
}

std::string HashText(std::uint64_t hash) {
    char text[24];
    // Zeros pad the number to the sixteen digits HashNumber insists on: 255 becomes
    // "00000000000000ff". The cast matches %llx where the 64-bit type is another one.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// "2026-12-15T21:55:03Z"
bool IsTimeText(std::string_view text) {
    // A '0' in the shape stands for any digit, and every other character for itself. Only the
    // shape is compared, not whether the date exists.
    constexpr std::string_view shape = "0000-00-00T00:00:00Z";
    if (text.size() != shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '0' ? !IsDigit(text[i]) : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// What a change is called where it is shown: text on one line, no control characters that a
// terminal would act on.
bool IsDescription(std::string_view text) {
    return !text.empty() && text.size() <= 1000 &&
           std::none_of(text.begin(), text.end(), [](char c) {
               // Without the cast, bytes of UTF-8 text from 0x80 up would be negative where char
               // is signed, and would be taken for control characters.
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

std::optional<ChangeKind> KindNamed(std::string_view name) {
    // A new kind must be added here as well, or its records are written but cannot be read back.
    for (const ChangeKind kind : {ChangeKind::Install, ChangeKind::Replace, ChangeKind::Remove,
                                  ChangeKind::Repair, ChangeKind::Batch, ChangeKind::Level}) {
        if (ChangeKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view StateName(ChangeState state) {
    switch (state) {
        case ChangeState::Open:
            return "open";
        case ChangeState::Done:
            return "done";
        case ChangeState::Undoing:
            return "undoing";
    }
    // Reached only by a value outside the enumeration.
    return "open";
}

std::optional<ChangeState> StateNamed(std::string_view name) {
    for (const ChangeState state : {ChangeState::Open, ChangeState::Done, ChangeState::Undoing}) {
        if (StateName(state) == name) {
            return state;
        }
    }
    return std::nullopt;
}

// The kind a later Stadivox may name: a word of lower-case letters.
bool IsKindName(std::string_view name) {
    // Tells a kind not known here from damage: "kind=merge" is flagged as newer, while
    // "kind=Merge" or "kind=m3" is simply refused.
    return !name.empty() && name.size() <= 40 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The record's format: 0 for the first release's records, which have no format line; empty
// when the line is not one this program or a later one writes.
std::optional<std::uint64_t> FormatOf(std::string_view text) {
    constexpr std::string_view key = "format=";
    if (!text.starts_with(key)) {
        // The format line must come first. One found further down means the text is not in order,
        // so it is not taken for format 0.
        return text.find("\nformat=") == std::string_view::npos ? std::optional<std::uint64_t>(0)
                                                                : std::nullopt;
    }
    const std::size_t end = std::min(text.find('\n'), text.size());
    const auto format = DecimalNumber(text.substr(key.size(), end - key.size()));
    // Format 0 is told by having no line at all, so a written "format=0" is refused.
    if (!format || *format == 0) {
        return std::nullopt;
    }
    return format;
}

}  // namespace

bool IsChantFileName(std::string_view name) {
    // The chant files' own pattern takes no folder, drive or stream: only ASCII digits between
    // a kind's prefix and ".wav".
    return ChantOfFileName(name).has_value();
}

std::string RecordText(const StoredChange& change) {
    // Must stay the first line, where FormatOf looks for it. It is the current format even if the
    // change was read from an older one.
    std::string text = "format=" + std::to_string(kRecordFormat) + "\n";
    text += "state=" + std::string(StateName(change.state)) + "\n";
    text += "kind=" + std::string(ChangeKindName(change.record.kind)) + "\n";
    text += "what=" + change.record.what + "\n";
    text += "time=" + change.record.time + "\n";
    switch (change.list) {
        case ListKeeping::None:
            text += "list=none\n";
            break;
        case ListKeeping::Bytes:
            text += "list=bytes\n";
            break;
        case ListKeeping::Size:
            text += "list=size:" + std::to_string(change.listSize) + "\n";
            break;
    }
    // A missing hash is left out and not written as zero, so the reader can tell "not known" from
    // a value.
    if (change.afterHash) {
        text += "after=" + HashText(*change.afterHash) + "\n";
    }
    if (change.beforeHash) {
        text += "before=" + HashText(*change.beforeHash) + "\n";
    }
    for (const StoredFile& file : change.files) {
        text += std::string(file.existed ? "kept=" : "absent=") + file.name + "\n";
    }
    for (const StoredFile& file : change.files) {
        // A file that Finish could not read gets no line. A file of 300 bytes gives its name,
        // "300" and sixteen hex digits; one that is gone gives its name and "none".
        if (file.left) {
            text += "left=" + file.name +
                    (file.left->exists
                         ? " " + std::to_string(file.left->size) + " " + HashText(file.left->hash)
                         : std::string(" none")) +
                    "\n";
        }
    }
    return text;
}

std::variant<StoredChange, RecordRefusal> ReadRecordText(std::string_view text,
                                                         std::uint64_t number) {
    const auto format = FormatOf(text);
    if (!format) {
        return RecordRefusal{"format="};
    }
    // Decided before any other line is looked at, so a later format is reported as newer and not
    // as damaged.
    if (*format > kRecordFormat) {
        return RecordRefusal{"format=", true};
    }
    StoredChange change;
    change.format = *format;
    change.record.number = number;
    // Held back until all lines are read, since a "left=" may come before the line that lists its
    // file. The views here and in the sets point into `text`, which outlives them.
    std::vector<std::pair<std::string_view, FileLeft>> lefts;
    std::set<std::string_view> seen;
    std::set<std::string_view> names;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at the end of the text. A blank line between others
        // is refused below, as it has no "=".
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Only the first "=" splits the line, so "what=a=b" reads as "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return RecordRefusal{"a line without \"=\""};
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        // These keys come once per file and may repeat; any other key may appear once.
        const bool fileLine = key == "kept" || key == "absent" || key == "left";
        if (!fileLine && !seen.insert(key).second) {
            return RecordRefusal{std::string(key) + "= twice"};
        }
        if (key == "format") {
            // Read before every other line: a later format may mean anything by them.
            continue;
        } else if (key == "state") {
            const auto state = StateNamed(value);
            if (!state) {
                return RecordRefusal{"state="};
            }
            change.state = *state;
        } else if (key == "kind") {
            const auto kind = KindNamed(value);
            if (!kind) {
                return RecordRefusal{"kind=", IsKindName(value)};
            }
            change.record.kind = *kind;
        } else if (key == "what") {
            if (!IsDescription(value)) {
                return RecordRefusal{"what="};
            }
            change.record.what = value;
        } else if (key == "time") {
            if (!IsTimeText(value)) {
                return RecordRefusal{"time="};
            }
            change.record.time = value;
        } else if (key == "list") {
            if (value == "none") {
                change.list = ListKeeping::None;
            } else if (value == "bytes") {
                change.list = ListKeeping::Bytes;
            } else if (const auto size = value.starts_with("size:") ? DecimalNumber(value.substr(5))
                                                                    : std::nullopt) {
                // "size:1200" gives 1200 here; a "size:" without a number falls through to the
                // refusal.
                change.list = ListKeeping::Size;
                change.listSize = *size;
            } else {
                return RecordRefusal{"list="};
            }
        } else if (key == "after") {
            const auto hash = HashNumber(value);
            if (!hash) {
                return RecordRefusal{"after="};
            }
            change.afterHash = *hash;
        } else if (key == "before" && *format > 0) {
            // In a record of format 0 this key is not known and ends in the last branch, as "left"
            // does.
            const auto hash = HashNumber(value);
            if (!hash) {
                return RecordRefusal{"before="};
            }
            change.beforeHash = *hash;
        } else if (key == "left" && *format > 0) {
            // "<name> none" or "<name> <size> <hash>"
            const std::size_t space = value.find(' ');
            // Without a space the rest is empty, which is neither "none" nor a size, so the line
            // is refused.
            const std::string_view rest =
                space == std::string_view::npos ? std::string_view() : value.substr(space + 1);
            FileLeft left;
            if (rest != "none") {
                const std::size_t second = rest.find(' ');
                const auto size = DecimalNumber(rest.substr(0, second));
                // HashNumber takes exactly sixteen digits, so anything after the hash refuses the
                // line too.
                const auto hash = second == std::string_view::npos
                                      ? std::nullopt
                                      : HashNumber(rest.substr(second + 1));
                if (!size || !hash) {
                    return RecordRefusal{"left="};
                }
                left = FileLeft{true, *size, *hash};
            }
            lefts.emplace_back(value.substr(0, space), left);
        } else if (key == "kept" || key == "absent") {
            if (!IsChantFileName(value)) {
                return RecordRefusal{std::string(key) + "="};
            }
            // One set serves both keys: a file cannot be kept and absent at once, as an undo could
            // not tell which to give back.
            if (!names.insert(value).second) {
                return RecordRefusal{"a file twice"};
            }
            change.files.push_back(StoredFile{std::string(value), key == "kept", std::nullopt});
            change.record.files.emplace_back(value);
        } else {
            // Refused and not skipped, since an undo that passed over a line might restore only
            // part of the change. A new key therefore needs a higher format, so that older
            // programs call the record newer.
            return RecordRefusal{"a key of no meaning"};
        }
    }
    // "after" is not in this list because the need for it depends on format and state, as checked
    // next.
    for (const std::string_view key : {"state", "kind", "what", "time", "list"}) {
        if (!seen.contains(key)) {
            return RecordRefusal{"no " + std::string(key) + "="};
        }
    }
    // The first release wrote a hash into every record, a zero one while the change was made;
    // a finished change always has the list it left.
    if (*format == 0 ? !seen.contains("after")
                     : !change.afterHash && change.state == ChangeState::Done) {
        return RecordRefusal{"no after="};
    }
    if (*format == 0 && change.state == ChangeState::Open) {
        // Dropped so that the placeholder is not taken for the hash of a list.
        change.afterHash.reset();
    }
    if (change.beforeHash && change.list != ListKeeping::Size) {
        return RecordRefusal{"before="};
    }
    for (const auto& [name, left] : lefts) {
        const auto file =
            std::find_if(change.files.begin(), change.files.end(),
                         [&](const StoredFile& stored) { return stored.name == name; });
        // A "left=" must name a file the record lists, and only once; the second for the same file
        // finds `left` already set.
        if (file == change.files.end() || file->left) {
            return RecordRefusal{"left="};
        }
        file->left = left;
    }
    // Derived from the state and not stored, so the two cannot disagree: open and undoing both
    // give false.
    change.record.finished = change.state == ChangeState::Done;
    return change;
}

}  // namespace stadivox
