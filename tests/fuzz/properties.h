#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox::fuzz {

// What must hold for any input of one parser of outside input. Returns an empty text when it
// holds, else what broke. `scratch` is a folder the check may fill as it likes. The fuzz targets
// abort on a broken property; the test run checks the seeds and every kept finding with the same
// functions, so a finding stays fixed.
using PropertyCheck = std::string (*)(const fs::path& scratch, std::string_view input);

struct Property {
    std::string_view target;  // the fuzz target's name, also its folder of seeds and findings
    PropertyCheck check;
};

// The parsers of the core library: settings, language files, the match-sounds list and its
// registration, the Wine registry (not on Windows), the catalogue, the install-many list file,
// WAV headers, and the files that tell where the game is (Steam's; Lutris' and Heroic's not on
// Windows).
std::span<const Property> CoreProperties();

// Decoding a file twice, by reading the decoder and by DecodeToWav, gives the same bytes.
std::string DecodeProperty(const fs::path& scratch, std::string_view input);

}  // namespace stadivox::fuzz
