// One libFuzzer target per property (see properties.h), chosen when it is built:
// STADIVOX_FUZZ_PROPERTY names the target, or "decode". Built with clang, libFuzzer, ASan and
// UBSan by scripts/fuzz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "properties.h"

namespace {

using stadivox::fs::path;

stadivox::fuzz::PropertyCheck Check() {
    const std::string_view target = STADIVOX_FUZZ_PROPERTY;
    if (target == "decode") {
        return stadivox::fuzz::DecodeProperty;
    }
    for (const auto& property : stadivox::fuzz::CoreProperties()) {
        if (property.target == target) {
            return property.check;
        }
    }
    std::fprintf(stderr, "no property named %s\n", STADIVOX_FUZZ_PROPERTY);
    std::abort();
}

const path& Scratch() {
    static const path folder = [] {
        path made =
            stadivox::fs::temp_directory_path() / ("stadivox-fuzz-" + std::to_string(::getpid()));
        stadivox::fs::create_directories(made);
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const stadivox::fuzz::PropertyCheck check = Check();
    const std::string broken =
        check(Scratch(), std::string_view(reinterpret_cast<const char*>(data), size));
    if (!broken.empty()) {
        std::fprintf(stderr, "\nPROPERTY BROKEN (%s): %s\n", STADIVOX_FUZZ_PROPERTY,
                     broken.c_str());
        std::abort();
    }
    return 0;
}
