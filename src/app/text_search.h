#pragma once

#include <string>
#include <string_view>

namespace stadivox {

// What the windows' filters type, as the texts they search are compared with it: without the
// white space around it.
std::string_view TrimmedFilter(std::string_view typed);

// UTF-8 text with the capitals of the Latin, Greek and Cyrillic alphabets made small, so that a
// search ignores case in both shells' languages and in the names of files; anything else (and
// bytes that are no UTF-8) stays as it is.
std::string FoldedCase(std::string_view utf8);

// Whether `text` holds `wanted` (already folded), case aside.
bool ContainsFolded(std::string_view text, std::string_view wanted);

}  // namespace stadivox
