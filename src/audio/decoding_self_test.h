#pragma once

#include <cstdint>
#include <string>

namespace stadivox::audio {

// Whether an MPEG file decoded in pieces on several cores gives the bytes of one decoder, for
// a user who wants to see it on their own files (and their own libmpg123).
struct SelfTestResult {
    // NotMpeg: audio of another format, which is always decoded on one core.
    enum class Outcome { SameBytes, OneDecoderOnly, NotMpeg, Differs, Unreadable };
    Outcome outcome = Outcome::Unreadable;
    std::int64_t bytes = 0;  // compared, or where they first differ
};

SelfTestResult CompareDecodings(const std::string& utf8Path);

}  // namespace stadivox::audio
