#include "core/chant_source.h"

#include "core/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"
#include "core/wav_facts.h"

namespace stadivox {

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
