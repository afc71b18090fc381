#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace stadivox {

// How the credit label types its caption: it starts empty and shows one more character every
// interval; now and then a character is first typed wrong, stands for two intervals, and the
// right one then takes its place. After the last character the whole caption stays. The windows
// only show the texts and wait the delays; the rule is the same on every platform.
class TypingAnimation {
public:
    static constexpr int kIntervalMs = 200;
    // One character in this many is first typed wrong.
    static constexpr int kMistakeOdds = 12;

    // The source of chance: returns a number from 0 to bound - 1.
    using Random = std::function<int(int bound)>;

    struct Frame {
        std::string text;  // UTF-8
        // Milliseconds until the next step; 0 once the caption is complete and nothing follows.
        int nextStepMs = 0;
    };

    // `random` empty: a random one.
    explicit TypingAnimation(std::string_view captionUtf8, Random random = {});

    // The empty text shown first, and the wait before the first character.
    Frame Start();
    Frame Step();
    bool IsComplete() const { return complete_; }

private:
    // The first `count` characters of the caption, as UTF-8.
    std::string Typed(std::size_t count) const;

    std::u32string caption_;
    Random random_;
    std::size_t typed_ = 0;
    bool mistakeShown_ = false;
    bool complete_ = false;
};

}  // namespace stadivox
