/*
 * Turns a caption into a series of frames, each a text and the wait before the next. Start resets
 * the state, then the caller calls Step after each wait until a delay of 0 comes back. The caption
 * is held as code points, so a step adds a whole character whatever its length in UTF-8.
 */
#include "app/typing_animation.h"

#include <random>

#include "core/text_encoding.h"

namespace stadivox {
namespace {

std::u32string CodePoints(std::string_view utf8) {
    std::u32string points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1   ? lead
                         : length == 2 ? lead & 0x1Fu
                         : length == 3 ? lead & 0x0Fu
                                       : lead & 0x07u;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

}  // namespace

TypingAnimation::TypingAnimation(std::string_view captionUtf8, Random random)
    : caption_(CodePoints(captionUtf8)), random_(std::move(random)) {
    if (!random_) {
        random_ = [generator = std::mt19937(std::random_device{}())](int bound) mutable {
            return std::uniform_int_distribution<int>(0, bound - 1)(generator);
        };
    }
}

std::string TypingAnimation::Typed(std::size_t count) const {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        AppendUtf8(text, caption_[i]);
    }
    return text;
}

TypingAnimation::Frame TypingAnimation::Start() {
    typed_ = 0;
    mistakeShown_ = false;
    complete_ = caption_.empty();
    return {{}, complete_ ? 0 : kIntervalMs};
}

TypingAnimation::Frame TypingAnimation::Step() {
    if (complete_) {
        return {Typed(typed_), 0};
    }
    if (mistakeShown_) {
        mistakeShown_ = false;
    } else if (typed_ < caption_.size()) {
        const char32_t next = caption_[typed_];
        // A blank is tested first and so uses up no random number.
        if (!IsBlank(next) && random_(kMistakeOdds) == 0) {
            // A neighbouring character, as a slipped finger types it.
            std::string text = Typed(typed_);
            // Even code points go up and odd ones down, so "b" (98) and "c" (99) stand in for each
            // other and the result never drops below 0.
            AppendUtf8(text, next % 2 == 0 ? next + 1 : next - 1);
            // The character counts as typed already, so the next step only shows it right: "cd"
            // may go "b", "c", "cd".
            ++typed_;
            mistakeShown_ = true;
            return {std::move(text), 2 * kIntervalMs};
        }
        ++typed_;
    }
    if (typed_ < caption_.size()) {
        return {Typed(typed_), kIntervalMs};
    }
    complete_ = true;
    return {Typed(typed_), 0};
}

}  // namespace stadivox
