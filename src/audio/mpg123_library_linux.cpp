#include <dlfcn.h>
#include <mpg123.h>

#include <filesystem>
#include <string>

#include "audio/mpg123_library.h"

namespace stadivox::audio {

bool LinkedLibraryIsValidated() {
    // The file the library was loaded from, through its links: libmpg123.so.0.47.0 for 1.31,
    // whose releases share the interface and revision numbers.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&mpg123_init), &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
    return !error && file.filename() == "libmpg123.so.0.47.0";
}

}  // namespace stadivox::audio
