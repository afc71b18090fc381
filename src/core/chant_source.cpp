#include "core/chant_source.h"

#include <cstdio>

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

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

std::string Bytes(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (1ull << 30)) {
        std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1ull << 30));
    } else if (bytes >= (1ull << 20)) {
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1ull << 20));
    } else {
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    }
    return text;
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
    return facts && facts->GameCanPlay() && facts->SizeAgrees() ? SourceRoad::Copy
                                                                : SourceRoad::Decode;
}

std::optional<SourceRefusal> RefusalOf(const fs::path& source) {
    const auto facts = ReadWavFacts(source);
    if (!facts) {
        return std::nullopt;
    }
    const auto flaw = facts->Flaw();
    if (!flaw) {
        return std::nullopt;
    }
    switch (*flaw) {
        case WavFlaw::NoSound:
            return SourceRefusal{*flaw, "the WAV file holds no sound"};
        case WavFlaw::CutShort:
            return SourceRefusal{*flaw, "the WAV file is cut short: its header says " +
                                            Seconds(facts->DeclaredSeconds()) +
                                            " of sound, the file holds " +
                                            Seconds(facts->Seconds())};
        case WavFlaw::Oversized:
            if (facts->fileSize > kLargestWavFile) {
                return SourceRefusal{*flaw, "the WAV file is " + Bytes(facts->fileSize) +
                                                ", larger than a WAV file can be (4 GiB)"};
            }
            return SourceRefusal{*flaw, "the WAV file is " + Bytes(facts->fileSize) +
                                            ", far more than its header's " +
                                            Seconds(facts->Seconds()) + " of sound"};
        case WavFlaw::UnknownLength:
            // 0xFFFFFFFF is decoded: the decoders read such a file to its end. A size of 0
            // (a recording never finished) they read as no sound at all.
            if (facts->declaredDataBytes == 0) {
                return SourceRefusal{WavFlaw::NoSound,
                                     "the WAV file's header says it holds no sound, though " +
                                         Bytes(facts->fileSize - facts->dataOffset) + " follow it"};
            }
            break;
    }
    return std::nullopt;
}

bool HasWavName(std::string_view path) {
    return AsciiLower(ExtensionOf(path)) == ".wav";
}

}  // namespace stadivox
