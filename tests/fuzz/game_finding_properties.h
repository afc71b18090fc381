#pragma once

#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox::fuzz {

// Valve's text files: a tree read back from its plain writing is the same tree; no library is a
// relative folder and no manifest leads out of its library; as Steam's library list and as a
// manifest, the file never stops the search and adds exactly the games its reading names.
std::string VdfProperty(const fs::path& scratch, std::string_view input);

#ifndef _WIN32
// A Lutris game file and a Heroic game settings file in any bytes never stop the search, and add
// the game of a prefix exactly when their reading names that prefix.
std::string LutrisProperty(const fs::path& scratch, std::string_view input);
std::string HeroicProperty(const fs::path& scratch, std::string_view input);
#endif

}  // namespace stadivox::fuzz
