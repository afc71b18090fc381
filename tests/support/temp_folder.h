#pragma once

#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox::test {

// A fresh folder under the system's temporary folder (TMPDIR on Linux, which the test run points
// into its own folder; under Wine the prefix's Temp folder), removed with everything in it.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view relativeUtf8) const;
    // The UTF-8 text of the folder, ending in the platform's separator.
    std::string Text() const;

    // Writes a file (creating folders above it) and returns its path.
    fs::path Write(std::string_view relativeUtf8, std::string_view bytes) const;

private:
    fs::path path_;
};

std::string ReadBytes(const fs::path& path);

// The names in a folder, sorted; temporary files of the program included.
std::string ListFolder(const fs::path& folder);

}  // namespace stadivox::test
