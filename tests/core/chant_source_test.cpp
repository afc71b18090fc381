// Which sources a chant is made from, and how: by name for what the windows and the command line
// offer, by content for copying or decoding.
#include "core/chant_source.h"

#include <gtest/gtest.h>

#include <string>

#include "core/chant_catalogue.h"
#include "core/wav_facts.h"
#include "playable_wav.h"
#include "temp_folder.h"

namespace stadivox {
namespace {

struct NameCase {
    const char* path;
    bool audioName;  // a batch, a drop and the file lists take it
    bool confirm;    // the ID dialog's confirm action and `stadivox-cli install` take it
};

TEST(ChantSourceNames, AudioNamesInAnyCaseExceptTheOldTwo) {
    for (const NameCase& c : {
             NameCase{"/music/chant.mp3", true, true},
             NameCase{"/music/chant.wav", true, true},
             NameCase{"/music/chant.MP3", true, false},
             NameCase{"/music/chant.Wav", true, false},
             NameCase{"/music/chant.flac", true, true},
             NameCase{"/music/chant.FLAC", true, true},
             NameCase{"/music/chant.ogg", true, true},
             NameCase{"/music/chant.oga", true, true},
             NameCase{"/music/chant.Opus", true, true},
             NameCase{"/music/chant.webm", true, true},
             NameCase{"/music/chant.M4A", true, true},
             NameCase{"/music/chant.aac", true, true},
             NameCase{"/music/chant.mp4", true, true},
             NameCase{"/music/chant.flac.txt", false, false},
             NameCase{"/music/chant.mp3x", false, false},
             NameCase{"/music/chant.mkv", false, false},
             NameCase{"/music/chant", false, false},
             NameCase{"/music.flac/chant", false, false},
             NameCase{"", false, false},
         }) {
        EXPECT_EQ(HasAudioName(c.path), c.audioName) << c.path;
        EXPECT_EQ(ConfirmTakesSource(c.path), c.confirm) << c.path;
    }
}

// A RIFF/WAVE file with the given format fields and `dataBytes` zero bytes of data.
std::string WavOf(std::uint16_t formatTag, std::uint16_t channels, std::uint16_t bits,
                  std::uint32_t dataBytes = 64) {
    std::string wav = test::PlayableWav(std::string(dataBytes, '\0'));
    const auto put16 = [&wav](std::size_t at, std::uint16_t value) {
        wav[at] = static_cast<char>(value & 0xff);
        wav[at + 1] = static_cast<char>(value >> 8);
    };
    put16(20, formatTag);
    put16(22, channels);
    put16(34, bits);
    return wav;
}

struct RoadCase {
    const char* name;
    std::string bytes;
    SourceRoad road;
};

// The road is what `check` says of the file once it is a chant: copied only when the game plays
// it as it is, so an install never puts in what `check` calls not playable.
TEST(ChantSourceRoad, OnlyAWavFileTheGamePlaysIsCopied) {
    test::TempFolder folder;
    const std::string mp3Frame = "\xff\xfb\x90\x64" + std::string(413, '\0');
    for (const RoadCase& c : {
             RoadCase{"pcm16-stereo.wav", WavOf(1, 2, 16), SourceRoad::Copy},
             RoadCase{"pcm8-mono.wav", WavOf(1, 1, 8), SourceRoad::Copy},
             RoadCase{"no-data.wav", WavOf(1, 2, 16, 0), SourceRoad::Copy},
             RoadCase{"wav-named.mp3", WavOf(1, 1, 16), SourceRoad::Copy},
             RoadCase{"pcm24.wav", WavOf(1, 2, 24), SourceRoad::Decode},
             RoadCase{"float.wav", WavOf(3, 2, 32), SourceRoad::Decode},
             RoadCase{"adpcm.wav", WavOf(0x11, 2, 4), SourceRoad::Decode},
             RoadCase{"extensible.wav", WavOf(0xfffe, 2, 16), SourceRoad::Decode},
             RoadCase{"six-channels.wav", WavOf(1, 6, 16), SourceRoad::Decode},
             RoadCase{"empty.wav", "", SourceRoad::Decode},
             RoadCase{"riff-only.wav", "RIFF\x04\0\0\0WAVE", SourceRoad::Decode},
             RoadCase{"mp3-named.wav", mp3Frame, SourceRoad::Decode},
             RoadCase{"chant.flac", "fLaC\0\0\0\x22", SourceRoad::Decode},
         }) {
        const fs::path file = folder.Write(c.name, c.bytes);
        EXPECT_EQ(RoadOf(file), c.road) << c.name;
        const auto facts = ReadWavFacts(file);
        EXPECT_EQ(c.road == SourceRoad::Copy, facts && facts->GameCanPlay()) << c.name;
    }
}

}  // namespace
}  // namespace stadivox
