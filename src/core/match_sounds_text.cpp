#include "core/match_sounds_text.h"

#include <algorithm>

#include "core/text_encoding.h"

namespace stadivox {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kMarkerLine = "#";
constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsNumber(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsIdCharacter);
}

}  // namespace

std::string ChantLineAddition(const ListEnd& end, std::string_view chantLine) {
    std::string addition;
    if (end.lastLine == kMarkerLine || (!end.empty && !end.endsWithLineEnd)) {
        addition += kLineEnd;
    }
    addition += chantLine;
    addition += kLineEnd;
    return addition;
}

std::vector<ListLine> SplitListLines(std::string_view list) {
    std::vector<ListLine> lines;
    while (!list.empty()) {
        const std::size_t newline = list.find('\n');
        if (newline == std::string_view::npos) {
            lines.push_back(ListLine{list, {}});
            break;
        }
        const bool crlf = newline > 0 && list[newline - 1] == '\r';
        const std::size_t textEnd = crlf ? newline - 1 : newline;
        lines.push_back(
            ListLine{list.substr(0, textEnd), list.substr(textEnd, newline + 1 - textEnd)});
        list.remove_prefix(newline + 1);
    }
    return lines;
}

std::optional<std::string_view> ListFormatProblem(std::string_view list) {
    // UTF-16 has a byte-order mark, or else a NUL in every character of Latin text; no 8-bit
    // list holds a NUL at all.
    if (list.starts_with("\xFF\xFE") || list.starts_with("\xFE\xFF") ||
        list.find('\0') != std::string_view::npos) {
        return "is UTF-16 text";
    }
    for (std::size_t cr = list.find('\r'); cr != std::string_view::npos;
         cr = list.find('\r', cr + 1)) {
        if (cr + 1 == list.size() || list[cr + 1] != '\n') {
            return "ends lines with a lone CR";
        }
    }
    return std::nullopt;
}

ListEnd EndOf(std::string_view list) {
    ListEnd end;
    end.empty = list.empty();
    end.endsWithLineEnd = list.ends_with('\n');
    const std::vector<ListLine> lines = SplitListLines(list);
    if (!lines.empty()) {
        end.lastLine = lines.back().text;
    }
    return end;
}

void AppendChantLine(std::string& list, std::string_view chantLine) {
    const std::string addition = ChantLineAddition(EndOf(list), chantLine);
    list += addition;
}

std::optional<ChantRef> ParseChantLine(std::string_view line) {
    const std::size_t firstComma = line.find(',');
    if (firstComma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view event = Trim(line.substr(0, firstComma));
    const auto named = std::find_if(kChantKinds.begin(), kChantKinds.end(),
                                    [&](const auto& kind) { return event == kind.listEvent; });
    if (named == kChantKinds.end()) {
        return std::nullopt;
    }
    ChantRef chant;
    chant.kind = named->kind;
    // The game reads the sound's name in any letter case.
    const std::string_view prefix = named->soundName;
    std::string_view rest = line.substr(firstComma + 1);
    const std::string_view name = Trim(rest.substr(0, rest.find(',')));
    if (name.size() < 2 || name.front() != '"' || name.back() != '"') {
        return std::nullopt;
    }
    const std::string_view sound = name.substr(1, name.size() - 2);
    if (sound.size() <= prefix.size() ||
        !EqualsIgnoringAsciiCase(sound.substr(0, prefix.size()), prefix) ||
        !IsNumber(sound.substr(prefix.size()))) {
        return std::nullopt;
    }
    chant.id = std::string(sound.substr(prefix.size()));
    return chant;
}

std::optional<ChantRef> ChantOfFileName(std::string_view name) {
    const std::string lower = AsciiLower(name);
    if (!lower.ends_with(".wav")) {
        return std::nullopt;
    }
    const auto named = std::find_if(kChantKinds.begin(), kChantKinds.end(), [&](const auto& kind) {
        return lower.starts_with(kind.filePrefix);
    });
    if (named == kChantKinds.end()) {
        return std::nullopt;
    }
    ChantRef chant;
    chant.kind = named->kind;
    const std::size_t prefix = named->filePrefix.size();
    if (lower.size() <= prefix + 4) {
        return std::nullopt;
    }
    chant.id = lower.substr(prefix, lower.size() - prefix - 4);
    if (!std::all_of(chant.id.begin(), chant.id.end(), IsIdCharacter)) {
        return std::nullopt;
    }
    return chant;
}

bool ChantOrderLess(const ChantRef& a, const ChantRef& b) {
    if (a.kind != b.kind) {
        return KindOrder(a.kind) < KindOrder(b.kind);
    }
    const auto number = [](const std::string& id) {
        const std::size_t first = id.find_first_not_of('0');
        return first == std::string::npos ? std::string_view() : std::string_view(id).substr(first);
    };
    const std::string_view x = number(a.id);
    const std::string_view y = number(b.id);
    if (x.size() != y.size()) {
        return x.size() < y.size();
    }
    if (x != y) {
        return x < y;
    }
    return a.id.size() != b.id.size() ? a.id.size() < b.id.size() : a.id < b.id;
}

std::string_view KindName(ChantKind kind) {
    return FactsOf(kind).name;
}

std::optional<ChantKind> KindFromName(std::string_view name) {
    for (const ChantKindFacts& kind : kChantKinds) {
        if (name == kind.name || name == kind.shortName) {
            return kind.kind;
        }
    }
    return std::nullopt;
}

}  // namespace stadivox
