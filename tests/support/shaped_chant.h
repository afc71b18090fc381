#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace stadivox::test {

// The 16-bit samples of a WAV file's data chunk.
std::vector<std::int16_t> SamplesOf(const std::string& data);

// The shaped files left in the temporary folder: ShapedSource keeps each in a folder of its own.
int ShapedFilesLeft();

// A cut asked for in a window, in seconds.
struct AskedCut {
    double start = 0;
    double end = 0;
    double fadeIn = 0;
    double fadeOut = 0;
};

// The chant file holds the source's frames between the cut's times, to the frame, in the
// source's rate and channels, faded from and to silence: silent at both ends, the part between
// the fades as it was, at half strength halfway into the fade in. A fatal failure ends only this
// check: callers end with it, or wrap it in ASSERT_NO_FATAL_FAILURE.
void ExpectCutOf(const fs::path& chant, const fs::path& source, const AskedCut& cut);

}  // namespace stadivox::test
