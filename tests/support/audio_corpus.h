#pragma once

#include <string>
#include <string_view>

#include "core/file_system.h"

namespace stadivox::test {

// A file of the synthesised audio corpus that the test run makes (tests/fixtures).
inline std::string CorpusFile(const std::string& name) {
    return STADIVOX_AUDIO_CORPUS "/" + name;
}

// The Windows build's libsndfile is built without its codec libraries, and without FFmpeg: it
// reads WAV, AIFF and the other built-in formats, but no FLAC, Ogg, Opus, WebM, MP4/M4A or AAC,
// and mixes no more than two channels down.
#ifdef _WIN32
inline constexpr bool kReadsFlacAndOgg = false;
#else
inline constexpr bool kReadsFlacAndOgg = true;
#endif

// Whether this build's decoders read the file, judged by its name.
inline bool CanDecode(std::string_view name) {
    if (kReadsFlacAndOgg) {
        return true;
    }
    for (const std::string_view other :
         {".flac", ".ogg", ".opus", ".webm", ".m4a", ".aac", "six-channels.wav"}) {
        if (name.ends_with(other)) {
            return false;
        }
    }
    return true;
}

}  // namespace stadivox::test
