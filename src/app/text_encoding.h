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

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// The first `count` characters of valid UTF-8 text.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count);

}  // namespace stadivox
