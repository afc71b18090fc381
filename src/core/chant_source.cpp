#include "core/chant_source.h"

#include "core/game_folder.h"
#include "core/text_encoding.h"
#include "core/wav_facts.h"

namespace stadivox {
namespace {

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtrack point for the last "*".
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    while (!mask.empty()) {
        const std::size_t end = mask.find(';');
        if (MatchesPattern(name, mask.substr(0, end))) {
            return true;
        }
        mask = end == std::string_view::npos ? std::string_view() : mask.substr(end + 1);
    }
    return false;
}

bool HasAudioName(std::string_view path) {
    const std::string_view extension = ExtensionOf(path);
    return !extension.empty() && MatchesMask(extension, kAudioMask);
}

bool ConfirmTakesSource(std::string_view path) {
    const std::string_view extension = ExtensionOf(path);
    const std::string lower = AsciiLower(extension);
    if (lower == ".mp3" || lower == ".wav") {
        return extension == lower;
    }
    return HasAudioName(path);
}

SourceRoad RoadOf(const fs::path& source) {
    const auto facts = ReadWavFacts(source);
    return facts && facts->GameCanPlay() ? SourceRoad::Copy : SourceRoad::Decode;
}

bool HasWavName(std::string_view path) {
    return AsciiLower(ExtensionOf(path)) == ".wav";
}

}  // namespace stadivox
