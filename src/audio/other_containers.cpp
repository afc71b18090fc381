#include "audio/other_containers.h"

#include <array>
#include <exception>
#include <string_view>

#include "core/file_system.h"
#include "core/wav_facts.h"

namespace stadivox::audio {
namespace {

// RIFF format tags of MPEG audio: layer III, and layers I and II.
constexpr std::uint16_t kMpegLayer3 = 0x0055;
constexpr std::uint16_t kMpeg = 0x0050;

}  // namespace

std::string ReadSourceHead(const std::string& utf8Path) {
    constexpr std::size_t kSize = 12;
    std::string head(kSize, '\0');
    try {
        File opened = File::Open(PathFromUtf8(utf8Path), FileAccess::ReadSharedForReading);
        std::size_t end = 0;
        while (end < kSize) {
            const std::size_t count = opened.Read(head.data() + end, kSize - end);
            if (count == 0) {
                break;
            }
            end += count;
        }
        head.resize(end);
    } catch (const std::exception&) {
        return {};
    }
    return head;
}

bool IsOtherContainer(const std::string& utf8Path, std::string_view bytes) {
    const fs::path file = PathFromUtf8(utf8Path);
    if (bytes.starts_with("RIFF")) {
        // MP3 in a WAV file is MPEG audio libmpg123 decodes; a RIFF file whose format cannot be
        // read is left to it too, as it may still be one.
        const auto facts = ReadWavFacts(file);
        return facts && facts->formatTag != kMpegLayer3 && facts->formatTag != kMpeg;
    }
    constexpr std::array<std::string_view, 5> kSignatures = {"RF64", "FORM", "fLaC", "OggS",
                                                             "\x1a\x45\xdf\xa3"};
    for (const std::string_view signature : kSignatures) {
        if (bytes.starts_with(signature)) {
            return true;
        }
    }
    return bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp";
}

bool StartsAsMpegAudio(std::string_view head) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    return head.starts_with("ID3") ||
           (head.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0);
}

}  // namespace stadivox::audio
