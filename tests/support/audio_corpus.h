#pragma once

#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox::test {

// A file of the synthesised audio corpus that the test run makes (tests/fixtures).
inline std::string CorpusFile(const std::string& name) {
    return STADIVOX_AUDIO_CORPUS "/" + name;
}

// The Windows build's libsndfile is built without its codec libraries: it reads WAV, AIFF and
// the other built-in formats, but no FLAC and no Ogg.
#ifdef _WIN32
inline constexpr bool kReadsFlacAndOgg = false;
#else
inline constexpr bool kReadsFlacAndOgg = true;
#endif

// Whether this build's decoders read the file, judged by its name.
inline bool CanDecode(std::string_view name) {
    return kReadsFlacAndOgg || !(name.ends_with(".flac") || name.ends_with(".ogg"));
}

}  // namespace stadivox::test
