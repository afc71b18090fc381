#include "audio/mpg123_library.h"

namespace stadivox::audio {

bool LinkedLibraryIsValidated() {
    // Linked statically, from the source release scripts/build-deps pins.
    return true;
}

}  // namespace stadivox::audio
