#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stadivox {

// Files written by older versions of the program and by the game's community are in the
// Windows Cyrillic code page; newer ones are UTF-8. Texts inside the program are always UTF-8.
enum class TextEncoding { Utf8, Utf8WithBom, Cp1251 };

struct DecodedText {
    std::string utf8;
    TextEncoding encoding = TextEncoding::Utf8;
};

bool IsValidUtf8(std::string_view bytes);

// UTF-8 when the bytes are valid UTF-8 (a leading BOM is skipped), else Windows-1251.
DecodedText DecodeText(std::string_view bytes);

std::string Cp1251ToUtf8(std::string_view bytes);

// Empty when some character has no Windows-1251 byte.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8);

// ASCII letters only: the rules that ignore case (INI names, masks, registry keys) must not
// depend on the C locale.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// A name from the file system as it can be shown: itself when it is valid UTF-8, else read
// as Windows-1251, the code page of old Cyrillic archives and discs.
std::string DisplayName(std::string_view bytes);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// The text up to its first line break (CR or LF), as a one-line edit keeps what is pasted into
// it: a path copied from a terminal often ends in one.
std::string_view FirstLine(std::string_view text);

// The first `count` characters of valid UTF-8 text.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count);

}  // namespace stadivox
