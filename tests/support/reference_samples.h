#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio_corpus.h"
#include "temp_folder.h"
#include "wav_file.h"

namespace stadivox::test {

// The 16-bit samples a reference decoder wrote for a corpus file: NAME.ref.wav as mpg123 writes
// it, or raw little-endian samples in NAME.ref.s16 as ffmpeg and sox write them.
inline std::string ReferenceSamples(const std::string& referenceFile) {
    const std::string bytes = ReadBytes(PathFromUtf8(CorpusFile(referenceFile)));
    return std::string_view(referenceFile).ends_with(".wav") ? ParseWav(bytes).data : bytes;
}

// Compares decoded 16-bit samples with a reference's: as many, and none more than `tolerance`
// steps apart. The failure names the first sample that differs by more.
inline testing::AssertionResult SamplesMatch(const std::string& decoded,
                                             const std::string& reference, int tolerance) {
    if (decoded.size() != reference.size()) {
        return testing::AssertionFailure() << decoded.size() << " bytes decoded against "
                                           << reference.size() << " of the reference";
    }
    const auto sample = [](const std::string& bytes, std::size_t at) {
        return static_cast<int>(
            static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8)));
    };
    for (std::size_t at = 0; at + 1 < decoded.size(); at += 2) {
        if (std::abs(sample(decoded, at) - sample(reference, at)) > tolerance) {
            return testing::AssertionFailure()
                   << "sample " << at / 2 << " is " << sample(decoded, at) << ", the reference's "
                   << sample(reference, at);
        }
    }
    return testing::AssertionSuccess();
}

// Whether every 16-bit sample is silent (at most one step either way).
inline bool IsSilence(const std::string& samples) {
    for (std::size_t at = 0; at + 1 < samples.size(); at += 2) {
        const auto value =
            static_cast<std::int16_t>(static_cast<unsigned char>(samples[at]) |
                                      (static_cast<unsigned char>(samples[at + 1]) << 8));
        if (value < -1 || value > 1) {
            return false;
        }
    }
    return true;
}

}  // namespace stadivox::test
