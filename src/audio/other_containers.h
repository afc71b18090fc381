#pragma once

#include <string>
#include <string_view>

namespace stadivox::audio {

// The first bytes of a file, which tell its container; empty when it cannot be read. Read once
// and handed to the tests below.
std::string ReadSourceHead(const std::string& utf8Path);

// Whether the file (its first bytes `head`) is one of the containers libsndfile and FFmpeg read by
// their headers (WAV other than MPEG in RIFF, RF64, AIFF, FLAC, Ogg, Matroska/WebM, MP4): such a
// file holds no MPEG stream, even where the other decoders refuse it. libmpg123 skips any bytes up
// to the first thing that looks like a frame header, so it must not be asked to find one there.
bool IsOtherContainer(const std::string& utf8Path, std::string_view head);

// Whether the file starts as MPEG audio does: an ID3v2 tag, or a frame header's sync word. No
// container that libsndfile reads starts so; asked to open such a file, it hands it to a
// libmpg123 of its own that prints its notes on damaged frames to standard error.
bool StartsAsMpegAudio(std::string_view head);

}  // namespace stadivox::audio
