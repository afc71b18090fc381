#include "app/text_search.h"

#include <cstdint>

namespace stadivox {
namespace {

bool IsFilterSpace(char32_t c) {
    return c == U' ' || (c >= U'\t' && c <= U'\r') || c == U'\u0085' || c == U'\u00A0' ||
           c == U'\u2000' || c == U'\u3000';
}

// One code point from the front of `text`, and how many bytes it took; a byte that starts no
// sequence of UTF-8 is a code point of its own that nothing folds.
char32_t Decode(std::string_view text, std::size_t& length) {
    const auto first = static_cast<unsigned char>(text[0]);
    std::size_t extra = first < 0x80 ? 0 : (first >> 5) == 0x6 ? 1 : (first >> 4) == 0xE ? 2 : 4;
    if (extra > 2 || text.size() <= extra) {
        length = 1;
        return first < 0x80 ? first : 0xFFFFFFFF;
    }
    char32_t code = extra == 0 ? first : extra == 1 ? first & 0x1Fu : first & 0x0Fu;
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next >> 6) != 0x2) {
            length = 1;
            return 0xFFFFFFFF;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    length = extra + 1;
    return code;
}

void Encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char32_t Small(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    // Latin Extended-A and the Cyrillic letters past the basic alphabet come in pairs, the
    // capital first (but for the few of Latin Extended-A that pair the other way round).
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
         c != 0x17F) ||
        (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489) && c != 0x4C0 &&
         c != 0x4CF)) {
        const bool inCyrillicOddRun = c >= 0x4C1 && c <= 0x4CE;
        if (oddPairs || inCyrillicOddRun) {
            return (c % 2 == 1) ? c + 1 : c;
        }
        return (c % 2 == 0) ? c + 1 : c;
    }
    return c;
}

}  // namespace

std::string_view TrimmedFilter(std::string_view typed) {
    // White space is ASCII, or a few code points of two and three bytes: look at the ends.
    while (!typed.empty()) {
        std::size_t length = 0;
        if (!IsFilterSpace(Decode(typed, length))) {
            break;
        }
        typed.remove_prefix(length);
    }
    while (!typed.empty()) {
        std::size_t start = typed.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(typed[start]) >> 6) == 0x2 &&
               typed.size() - start < 3) {
            --start;
        }
        std::size_t length = 0;
        const char32_t last = Decode(typed.substr(start), length);
        if (start + length != typed.size() || !IsFilterSpace(last)) {
            break;
        }
        typed.remove_suffix(length);
    }
    return typed;
}

std::string FoldedCase(std::string_view utf8) {
    std::string folded;
    folded.reserve(utf8.size());
    while (!utf8.empty()) {
        std::size_t length = 0;
        const char32_t code = Decode(utf8, length);
        if (code == 0xFFFFFFFF || code > 0xFFFF) {
            folded.append(utf8.substr(0, length));
        } else {
            Encode(Small(code), folded);
        }
        utf8.remove_prefix(length);
    }
    return folded;
}

bool ContainsFolded(std::string_view text, std::string_view wanted) {
    return FoldedCase(text).find(wanted) != std::string::npos;
}

}  // namespace stadivox
