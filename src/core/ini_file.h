#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"
#include "core/text_encoding.h"

namespace stadivox {

// An INI file with the semantics of the Windows profile functions, on every platform:
// names match without regard to ASCII case, the first section and the first key of a name
// win, ";" starts a comment line, values are trimmed and lose one matching pair of outer
// quotes, and are cut to kMaxValueCharacters. Writing replaces a key's line in place and keeps
// every other line byte for byte.
class IniFile {
public:
    static constexpr std::size_t kMaxValueCharacters = 2047;

    // A file that is missing or cannot be read reads as empty, as the profile functions do.
    static IniFile Load(const fs::path& path);
    static IniFile Parse(std::string_view bytes);

    // Empty when the section or the key is missing; a present key may have an empty value.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // A whole number (decimal, or hexadecimal after "$" or "0x"): zero is false, any other
    // number true; anything else gives the fallback.
    bool ReadFlag(std::string_view section, std::string_view key, bool fallback) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteFlag(std::string_view section, std::string_view key, bool value);

    std::string Serialize() const;
    // Replaces the file in one step; throws FileSystemError.
    void Save(const fs::path& path) const;

private:
    struct Line {
        std::string text;    // UTF-8, without its line end
        std::string ending;  // "\r\n", "\n" or "" for a last line without one
    };

    // Index of the first line of the section's body and one past its last line.
    struct SectionRange {
        std::size_t headerLine;
        std::size_t end;
    };

    std::optional<SectionRange> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKey(const SectionRange& range, std::string_view key) const;
    void InsertLine(std::size_t index, std::string text);

    std::vector<Line> lines_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

// The whole-number rule of the profile functions: optional sign, then decimal digits, or
// hexadecimal digits after "$" or "0x". Empty for anything else or a value beyond 32 bits.
std::optional<long long> ParseProfileInteger(std::string_view text);

}  // namespace stadivox
