#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "audio/decoder.h"

namespace stadivox::audio {

// Told the progress of a decoding in percent: 0 once the source is open and the target begun,
// then after every block. Values above 100 can occur when a decoder underestimated the length.
using DecodeProgress = std::function<void(int percent)>;

// Decodes `source` into a PCM WAV file at `target` (UTF-8 paths) in 10000-byte blocks. The file
// is written under a temporary name beside the target and replaces it only when complete, so
// any failure (a source without audio, one of which no sample is decoded, float samples that
// came out silent, a decoding or write error, an output too large for the header's 32-bit
// sizes) leaves an existing file untouched. The error says what failed.
std::expected<void, std::string> DecodeToWav(const std::string& source, const std::string& target,
                                             const DecodeProgress& onProgress);

// DecodeToWav's writing, from a decoder already open on `source` (named in the errors).
std::expected<void, std::string> WriteDecodedWav(std::unique_ptr<Decoder> decoder,
                                                 const std::string& source,
                                                 const std::string& target,
                                                 const DecodeProgress& onProgress);

}  // namespace stadivox::audio
