#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/file_system.h"
#include "core/wav_facts.h"

namespace stadivox {

// The names of the audio files that chants come from, shown in the file lists and taken by drops,
// batches and the command line; what a file holds decides how it is read, not its name.
inline constexpr std::string_view kAudioMask =
    "*.mp3;*.wav;*.flac;*.ogg;*.oga;*.opus;*.webm;*.m4a;*.aac;*.mp4";

// Whether a file name matches one of the ";"-separated patterns of a mask, where "*" matches
// any run of characters and "?" one character, without regard to ASCII case.
bool MatchesMask(std::string_view name, std::string_view mask);

// Whether a file's name is one of the audio names that chants come from (kAudioMask), in any
// letter case: what a batch, a drop and the file lists take.
bool HasAudioName(std::string_view path);

// Whether the ID dialog's confirm action takes a source by its name: ".mp3" and ".wav" only as
// written so, as the windows always have, the other audio names in any letter case.
bool ConfirmTakesSource(std::string_view path);

// How a source becomes a chant file, judged by its content, never by its name.
enum class SourceRoad {
    Copy,    // a WAV file the game plays, as `check` judges it: copied byte for byte
    Decode,  // anything else: decoded into a 16-bit PCM WAV file the game plays
};

// The road of a regular file. A WAV file that `check` would call not playable (24-bit, float,
// ADPCM, more than two channels, an MP3 renamed .wav, an empty file) is decoded, never copied,
// so that nothing goes into the game that `check` rejects; so is one whose header was written
// before its length was known (a data size of 0xFFFFFFFF).
SourceRoad RoadOf(const fs::path& source);

// A WAV file that no chant is made from, whatever its name: one without sound (by its header
// too), one cut short, one far larger than its header says. `reason` is a sentence part for the
// user.
struct SourceRefusal {
    WavFlaw flaw;
    std::string reason;
};
std::optional<SourceRefusal> RefusalOf(const fs::path& source);

// Whether the source is named as a WAV file (in any letter case): its failures are a copy's,
// and a WAV file that is decoded was converted rather than copied, which the user is told.
bool HasWavName(std::string_view path);

}  // namespace stadivox
