#include "core/ini_file.h"

#include <algorithm>
#include <cctype>

#include "core/text_encoding.h"

namespace stadivox {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kNewLineEnding = "\r\n";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The section name of a "[name]" line, or empty when the line is no section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() != '[') {
        return std::nullopt;
    }
    const std::string_view inner = trimmed.substr(1);
    return Trim(inner.substr(0, inner.find(']')));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

std::string_view WithoutOuterQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

}  // namespace

std::optional<long long> ParseProfileInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Decimal numbers are 32-bit signed; hexadecimal ones may use all 32 bits.
    const long long limit = base == 16 ? 0xFFFFFFFFLL : 0x80000000LL;
    long long value = 0;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * base + digit;
        if (value > limit) {
            return std::nullopt;
        }
    }
    if (base == 10 && !negative && value == limit) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

IniFile IniFile::Load(const fs::path& path) {
    try {
        return Parse(ReadFileBytes(path));
    } catch (const FileSystemError&) {
        return IniFile{};
    }
}

IniFile IniFile::Parse(std::string_view bytes) {
    DecodedText decoded = DecodeText(bytes);
    IniFile file;
    file.encoding_ = decoded.encoding;
    std::string_view rest = decoded.utf8;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view text = rest.substr(0, newline);
        std::string ending;
        if (newline != std::string_view::npos) {
            ending = "\n";
            if (text.ends_with('\r')) {
                text.remove_suffix(1);
                ending = "\r\n";
            }
            rest.remove_prefix(newline + 1);
        } else {
            rest = {};
        }
        file.lines_.push_back({std::string(text), ending});
    }
    return file;
}

std::optional<IniFile::SectionRange> IniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (!name || !EqualsIgnoringAsciiCase(*name, section)) {
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines_.size() && !SectionName(lines_[end].text)) {
            ++end;
        }
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(const SectionRange& range, std::string_view key) const {
    for (std::size_t i = range.headerLine + 1; i < range.end; ++i) {
        const auto line = ParseKeyLine(lines_[i].text);
        if (line && EqualsIgnoringAsciiCase(line->key, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
    const auto range = FindSection(section);
    if (!range) {
        return std::nullopt;
    }
    const auto index = FindKey(*range, key);
    if (!index) {
        return std::nullopt;
    }
    const std::string_view value = WithoutOuterQuotes(ParseKeyLine(lines_[*index].text)->value);
    return std::string(FirstCharacters(value, kMaxValueCharacters));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto value = Read(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

bool IniFile::ReadFlag(std::string_view section, std::string_view key, bool fallback) const {
    const auto value = Read(section, key);
    if (!value) {
        return fallback;
    }
    const auto number = ParseProfileInteger(*value);
    return number ? *number != 0 : fallback;
}

void IniFile::InsertLine(std::size_t index, std::string text) {
    if (index > 0 && lines_[index - 1].ending.empty()) {
        lines_[index - 1].ending = kNewLineEnding;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                  Line{std::move(text), std::string(kNewLineEnding)});
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string text = std::string(key) + "=" + std::string(value);
    const auto range = FindSection(section);
    if (!range) {
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::move(text));
        return;
    }
    if (const auto index = FindKey(*range, key)) {
        lines_[*index].text = std::move(text);
        return;
    }
    // After the section's last line that holds anything, so blank lines that separate it
    // from the next section stay where they are.
    std::size_t insertAt = range->end;
    while (insertAt > range->headerLine + 1 && Trim(lines_[insertAt - 1].text).empty()) {
        --insertAt;
    }
    InsertLine(insertAt, std::move(text));
}

void IniFile::WriteFlag(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Serialize() const {
    std::string utf8;
    for (const Line& line : lines_) {
        utf8 += line.text;
        utf8 += line.ending;
    }
    switch (encoding_) {
        case TextEncoding::Utf8:
            return utf8;
        case TextEncoding::Utf8WithBom:
            return "\xEF\xBB\xBF" + utf8;
        case TextEncoding::Cp1251:
            // A legacy file stays in its code page while every text fits in it, and while its
            // bytes cannot pass for UTF-8: bytes that are valid UTF-8 are read as UTF-8, so
            // such a file (its one byte that was not, say, in a key line just replaced) would
            // read back as other texts. UTF-8 then keeps every text.
            if (auto legacy = Utf8ToCp1251(utf8);
                legacy && (*legacy == utf8 || !IsValidUtf8(*legacy))) {
                return std::move(*legacy);
            }
            return utf8;
    }
    return utf8;
}

void IniFile::Save(const fs::path& path) const {
    WriteFileAtomically(path, Serialize());
}

}  // namespace stadivox
