#include "core/wav_facts.h"

#include <algorithm>

namespace stadivox {
namespace {

// Most headers end within the first few hundred bytes; those of other programs can carry LIST
// and other chunks before the data, which the larger read covers.
constexpr std::size_t kShortHeadSize = 4096;
constexpr std::size_t kLongHeadSize = 1 << 16;

std::uint32_t Read32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

std::uint16_t Read16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

}  // namespace

bool WavFacts::GameCanPlay() const {
    return formatTag == 1 && (bitsPerSample == 8 || bitsPerSample == 16) &&
           (channels == 1 || channels == 2) && sampleRate > 0;
}

namespace {

double SecondsOf(const WavFacts& facts, std::uint64_t bytes) {
    const std::uint64_t bytesPerSecond =
        std::uint64_t{facts.sampleRate} * facts.channels * ((facts.bitsPerSample + 7u) / 8u);
    return bytesPerSecond == 0 ? 0.0
                               : static_cast<double>(bytes) / static_cast<double>(bytesPerSecond);
}

// The bytes of one sample frame; compressed formats have no fixed frame, so any byte counts.
std::uint64_t FrameBytes(const WavFacts& facts) {
    const std::uint64_t frame = std::uint64_t{facts.channels} * ((facts.bitsPerSample + 7u) / 8u);
    return facts.formatTag == 1 && frame > 0 ? frame : 1;
}

}  // namespace

double WavFacts::Seconds() const {
    return SecondsOf(*this, dataBytes);
}

double WavFacts::DeclaredSeconds() const {
    return SecondsOf(*this, declaredDataBytes);
}

std::optional<WavFlaw> WavFacts::Flaw() const {
    if (fileSize > kLargestWavFile) {
        return WavFlaw::Oversized;
    }
    const std::uint64_t present = fileSize > dataOffset ? fileSize - dataOffset : 0;
    if (declaredDataBytes == 0xFFFFFFFFu || (declaredDataBytes == 0 && present > 0)) {
        return present >= FrameBytes(*this) ? std::optional(WavFlaw::UnknownLength)
                                            : std::optional(WavFlaw::NoSound);
    }
    const bool hasSound = dataBytes >= FrameBytes(*this);
    if (declaredDataBytes > dataBytes) {
        return WavFlaw::CutShort;
    }
    if (!hasSound) {
        return WavFlaw::NoSound;
    }
    const std::uint64_t soundEnd =
        dataOffset + declaredDataBytes + (declaredDataBytes % 2);  // chunks are padded
    if (fileSize > soundEnd && fileSize - soundEnd > kBytesAfterSoundAllowed) {
        return WavFlaw::Oversized;
    }
    return std::nullopt;
}

bool WavFacts::SizeAgrees() const {
    const auto flaw = Flaw();
    return !flaw || *flaw == WavFlaw::NoSound;
}

std::optional<WavFacts> ParseWavFacts(std::string_view head, std::uint64_t fileSize) {
    if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    WavFacts facts;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
        const std::string_view id = head.substr(at, 4);
        const std::uint32_t size = Read32(head, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > head.size()) {
                return std::nullopt;
            }
            facts.formatTag = Read16(head, body);
            facts.channels = Read16(head, body + 2);
            facts.sampleRate = Read32(head, body + 4);
            facts.bitsPerSample = Read16(head, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                return std::nullopt;
            }
            const std::uint64_t present = fileSize > body ? fileSize - body : 0;
            facts.dataBytes = std::min<std::uint64_t>(size, present);
            facts.declaredDataBytes = size;
            facts.dataOffset = body;
            facts.fileSize = fileSize;
            return facts;
        }
        // Chunks are padded to an even size.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

std::optional<WavFacts> ReadWavFacts(const fs::path& file) {
    try {
        File opened = File::Open(file, FileAccess::ReadSharedForReading);
        std::error_code error;
        const std::uintmax_t size = fs::file_size(file, error);
        std::string head;
        for (const std::size_t wanted : {kShortHeadSize, kLongHeadSize}) {
            const std::size_t filled = head.size();
            head.resize(wanted);
            std::size_t end = filled;
            while (end < head.size()) {
                const std::size_t count = opened.Read(head.data() + end, head.size() - end);
                if (count == 0) {
                    break;
                }
                end += count;
            }
            head.resize(end);
            if (auto facts = ParseWavFacts(head, error ? end : size)) {
                return facts;
            }
            if (end < wanted) {
                break;  // the whole file was read
            }
        }
        return std::nullopt;
    } catch (const FileSystemError&) {
        return std::nullopt;
    }
}

}  // namespace stadivox
