#pragma once

#include <expected>
#include <memory>
#include <string>

#include "audio/decoder.h"

namespace stadivox::audio {

// One thread decodes, or an MPEG layer III file is cut into pieces decoded on the cores that
// are free (the same bytes, sooner; for a file read from start to end, as into a WAV file).
enum class DecodingThreads { One, FreeCores };

// Chooses the decoder by the file's content, never by its name: libmpg123 for MPEG audio,
// libsndfile for WAV, AIFF and FLAC, FFmpeg for Ogg (Vorbis, Opus), WebM and Matroska, MP4/M4A
// and raw AAC. One or two channels always: more are mixed down to two. Empty when the file holds
// no audio they can decode.
std::unique_ptr<Decoder> OpenDecoder(const std::string& utf8Path,
                                     DecodingThreads threads = DecodingThreads::One);

// OpenDecoder for a road that reports its failures as text: why there is no decoder (no audio
// these decoders read, or what the opening threw) instead of nothing.
std::expected<std::unique_ptr<Decoder>, std::string> OpenDecoderOrSayWhy(
    const std::string& utf8Path, DecodingThreads threads = DecodingThreads::One);

std::unique_ptr<Decoder> OpenMpegDecoder(const std::string& utf8Path);
// Any channel count; 8-bit samples only for one or two channels.
std::unique_ptr<Decoder> OpenSndfileDecoder(const std::string& utf8Path);
// AAC, Opus, Vorbis or FLAC in WebM/Matroska, Ogg, MP4/M4A or ADTS.
std::unique_ptr<Decoder> OpenFfmpegDecoder(const std::string& utf8Path);
// The 16-bit audio of `source` in two channels; empty when it cannot be mixed.
std::unique_ptr<Decoder> MixedDownToStereo(std::unique_ptr<Decoder> source);

}  // namespace stadivox::audio
