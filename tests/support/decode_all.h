#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/decoder.h"

namespace stadivox::test {

// Reads a decoder to its end in whole-frame blocks of about 10000 bytes, as the WAV writing does.
inline std::string DecodeAll(audio::Decoder& decoder) {
    std::string data;
    std::vector<char> block(10000);
    const auto frame = static_cast<std::size_t>(decoder.format().BytesPerFrame());
    for (;;) {
        const std::int64_t count = decoder.Read(block.data(), block.size() - block.size() % frame);
        EXPECT_NE(count, audio::Decoder::kReadError);
        if (count <= 0) {
            return data;
        }
        data.append(block.data(), static_cast<std::size_t>(count));
    }
}

}  // namespace stadivox::test
