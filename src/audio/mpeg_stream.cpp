#include "audio/mpeg_stream.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "core/file_system.h"

namespace stadivox::audio {
namespace {

constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                            112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> kLsfKbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                          64, 80, 96, 112, 128, 144, 160};
constexpr std::array<int, 3> kMpeg1Rates = {44100, 48000, 32000};

// The samples libmpg123 holds back at the start of every stream: the decoder's own delay.
constexpr std::int64_t kDecoderDelay = 529;
// libmpg123 reads frame counts only up to this many (ULONG_MAX / 4 / 1152, which differs
// between Linux and Windows as unsigned long does).
constexpr std::uint64_t kMaxTrackFrames = ULONG_MAX / 4 / 1152;
// libmpg123 begins decoding this many frames before the first frame it outputs.
constexpr std::int64_t kPreFrames = 4;

int VersionShift(const Layer3Header& header) {
    // MPEG-1: rates as they are; MPEG-2: halved; MPEG-2.5: quartered.
    switch ((header.bits >> 19) & 3) {
        case 3:
            return 0;
        case 2:
            return 1;
        default:
            return 2;
    }
}

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The size of an ID3v2 tag at the start, as libmpg123 skips it; 0 without one.
std::int64_t Id3v2Size(std::span<const unsigned char> start) {
    if (start.size() < 10 || std::memcmp(start.data(), "ID3", 3) != 0 || start[3] == 0xff ||
        start[4] == 0xff) {
        return 0;
    }
    std::int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if ((start[static_cast<std::size_t>(i)] & 0x80) != 0) {
            return 0;
        }
        size = (size << 7) | start[static_cast<std::size_t>(i)];
    }
    const bool footer = (start[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace

int Layer3Header::SampleRate() const {
    return kMpeg1Rates[static_cast<std::size_t>(RateIndex())] >> VersionShift(*this);
}

int Layer3Header::FrameBytes() const {
    const int kbps = Mpeg1() ? kMpeg1Kbps[static_cast<std::size_t>(BitrateIndex())]
                             : kLsfKbps[static_cast<std::size_t>(BitrateIndex())];
    const int perFrame = Mpeg1() ? 144000 : 72000;
    return perFrame * kbps / SampleRate() + (Padded() ? 1 : 0);
}

int Layer3Header::SideInfoBytes() const {
    if (Mpeg1()) {
        return Mono() ? 17 : 32;
    }
    return Mono() ? 9 : 17;
}

bool Layer3Header::SameStreamAs(const Layer3Header& other) const {
    // Sync, version, layer, CRC, rate and the whole channel mode.
    constexpr std::uint32_t kStreamBits = 0xfffe0cc0;
    return (bits & kStreamBits) == (other.bits & kStreamBits);
}

std::optional<Layer3Header> ParseLayer3Header(const unsigned char* bytes) {
    const Layer3Header header{BigEndian32(bytes)};
    const std::uint32_t bits = header.bits;
    const bool sync = (bits & 0xffe00000) == 0xffe00000;
    const bool layer3 = ((bits >> 17) & 3) == 1;
    const bool knownVersion = ((bits >> 19) & 3) != 1;
    const bool knownEmphasis = (bits & 3) != 2;
    if (!sync || !layer3 || !knownVersion || !knownEmphasis || header.BitrateIndex() == 0 ||
        header.BitrateIndex() == 15 || header.RateIndex() == 3) {
        return std::nullopt;
    }
    return header;
}

int MainDataBegin(std::span<const unsigned char> frame, const Layer3Header& header) {
    const auto at = static_cast<std::size_t>(header.SideInfoOffset());
    if (header.Mpeg1()) {
        return (frame[at] << 1) | (frame[at + 1] >> 7);
    }
    return frame[at];
}

std::optional<InfoFrame> ReadInfoFrame(std::span<const unsigned char> frame,
                                       const Layer3Header& header) {
    // As libmpg123 reads it: from the frame's body (after the 4 header bytes) at the side
    // information's size whatever the CRC, with zeros before it apart from the CRC word.
    const std::span<const unsigned char> body = frame.subspan(4);
    std::size_t at = static_cast<std::size_t>(header.SideInfoBytes());
    if (body.size() < at + 8) {
        return std::nullopt;
    }
    for (std::size_t i = 2; i < at; ++i) {
        if (body[i] != 0) {
            return std::nullopt;
        }
    }
    if (std::memcmp(body.data() + at, "Info", 4) != 0 &&
        std::memcmp(body.data() + at, "Xing", 4) != 0) {
        return std::nullopt;
    }
    at += 4;
    const std::uint32_t flags = BigEndian32(body.data() + at);
    at += 4;
    InfoFrame info;
    const auto has = [&](std::size_t bytes) { return body.size() >= at + bytes; };
    if ((flags & 1) != 0) {
        if (!has(4)) {
            return info;
        }
        const std::uint64_t frames = BigEndian32(body.data() + at);
        at += 4;
        info.frames = frames > kMaxTrackFrames ? 0 : static_cast<std::int64_t>(frames);
    }
    if ((flags & 2) != 0) {
        if (!has(4)) {
            return info;
        }
        at += 4;
    }
    if ((flags & 4) != 0) {
        if (!has(100)) {
            return info;
        }
        at += 100;
    }
    if ((flags & 8) != 0) {
        if (!has(4)) {
            return info;
        }
        at += 4;
    }
    if (!has(24) || body[at] == 0) {
        return info;
    }
    info.lameData = true;
    info.delay = (body[at + 21] << 4) | (body[at + 22] >> 4);
    info.padding = ((body[at + 22] << 8) | body[at + 23]) & 0xfff;
    return info;
}

GaplessTrim::GaplessTrim(const std::optional<InfoFrame>& info, int samplesPerFrame)
    : samplesPerFrame_(samplesPerFrame) {
    if (!info || info->frames <= 0) {
        return;
    }
    // A count alone cuts only the decoder's delay at the start; LAME data also the encoder's
    // delay and, at the end, its padding.
    frames_ = info->frames;
    const int delay = info->lameData ? info->delay : 0;
    const int padding = info->lameData ? info->padding : 0;
    begin_ = delay + kDecoderDelay;
    end_ = frames_ * samplesPerFrame - padding + kDecoderDelay;
}

GaplessTrim::Window GaplessTrim::KeptSamples(std::int64_t frame) const {
    const Window whole{0, samplesPerFrame_};
    if (frames_ <= 0) {
        return whole;
    }
    if (frame < begin_ / samplesPerFrame_) {
        return {};
    }
    // Frames past the announced count pass untrimmed.
    if (frame >= frames_) {
        return whole;
    }
    const std::int64_t first = frame * samplesPerFrame_;
    const std::int64_t from = std::max<std::int64_t>(begin_ - first, 0);
    const std::int64_t to = std::min<std::int64_t>(end_ - first, samplesPerFrame_);
    if (to <= from) {
        return {};
    }
    return {static_cast<int>(from), static_cast<int>(to)};
}

std::int64_t GaplessTrim::FirstDecodedFrame() const {
    if (frames_ <= 0) {
        return 0;
    }
    return std::max<std::int64_t>(begin_ / samplesPerFrame_ - kPreFrames, 0);
}

MpegFrameReader::MpegFrameReader(const std::string& utf8Path, std::int64_t offset)
    : buffer_(1 << 18) {
#ifdef _WIN32
    file_ = _wfopen(PathFromUtf8(utf8Path).c_str(), L"rb");
    const bool placed = file_ != nullptr && _fseeki64(file_, offset, SEEK_SET) == 0;
#else
    file_ = std::fopen(utf8Path.c_str(), "rb");
    const bool placed = file_ != nullptr && fseeko(file_, offset, SEEK_SET) == 0;
#endif
    if (file_ != nullptr && !placed) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

MpegFrameReader::~MpegFrameReader() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool MpegFrameReader::Fill(std::size_t wanted) {
    if (end_ - start_ >= wanted) {
        return true;
    }
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (buffer_.size() < wanted) {
        buffer_.resize(wanted);
    }
    while (end_ < wanted && !atEnd_) {
        const std::size_t count =
            std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        end_ += count;
        atEnd_ = count == 0;
    }
    return end_ >= wanted;
}

std::optional<MpegFrameReader::Frame> MpegFrameReader::Next() {
    if (file_ == nullptr || !Fill(4)) {
        return std::nullopt;
    }
    const auto header = ParseLayer3Header(buffer_.data() + start_);
    if (!header) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(header->FrameBytes());
    if (!Fill(size)) {
        return std::nullopt;
    }
    const Frame frame{*header, std::span<const unsigned char>(buffer_.data() + start_, size)};
    start_ += size;
    return frame;
}

std::span<const unsigned char> MpegFrameReader::Peek(std::size_t count) {
    if (file_ == nullptr) {
        return {};
    }
    Fill(count);
    return std::span<const unsigned char>(buffer_.data() + start_, std::min(count, end_ - start_));
}

std::optional<std::span<const unsigned char>> MpegFrameReader::Rest(std::size_t atMost) {
    if (file_ == nullptr) {
        return std::nullopt;
    }
    Fill(atMost + 1);
    if (end_ - start_ > atMost) {
        return std::nullopt;
    }
    return std::span<const unsigned char>(buffer_.data() + start_, end_ - start_);
}

std::optional<MpegStreamLayout> ReadMpegStreamLayout(const std::string& utf8Path) {
    std::int64_t tagSize = 0;
    {
        MpegFrameReader start(utf8Path, 0);
        if (!start.IsOpen()) {
            return std::nullopt;
        }
        tagSize = Id3v2Size(start.Peek(10));
    }
    MpegFrameReader reader(utf8Path, tagSize);
    auto frame = reader.Next();
    if (!frame) {
        return std::nullopt;
    }
    MpegStreamLayout layout;
    layout.firstAudioFrameOffset = tagSize;
    const std::optional<InfoFrame> info = ReadInfoFrame(frame->bytes, frame->header);
    const Layer3Header infoHeader = frame->header;
    if (info) {
        layout.firstAudioFrameOffset += static_cast<std::int64_t>(frame->bytes.size());
        frame = reader.Next();
        if (!frame || !frame->header.SameStreamAs(infoHeader)) {
            return std::nullopt;
        }
    }
    layout.firstHeader = frame->header;
    // The main data that the frames so far leave for the next one's reservoir, as libmpg123
    // keeps it: what the previous frame reached back for and its own main data.
    int reservoir = 0;
    for (; frame; frame = reader.Next()) {
        if (!frame->header.SameStreamAs(layout.firstHeader)) {
            return std::nullopt;
        }
        const int begin = MainDataBegin(frame->bytes, frame->header);
        if (begin > reservoir) {
            return std::nullopt;
        }
        reservoir = begin + frame->header.MainDataBytes();
        ++layout.audioFrames;
    }
    // The end: nothing, an ID3v1 tag, or the start of a frame cut short.
    // The largest layer III frame: 320 kbit/s at 32 kHz or 160 kbit/s at 8 kHz, padded.
    constexpr std::size_t kLargestFrame = 1441;
    const auto rest = reader.Rest(kLargestFrame);
    if (!rest) {
        return std::nullopt;
    }
    const bool id3v1 = rest->size() == 128 && std::memcmp(rest->data(), "TAG", 3) == 0;
    bool cutShort = rest->size() < 4;
    if (!cutShort) {
        const auto last = ParseLayer3Header(rest->data());
        cutShort = last && last->SameStreamAs(layout.firstHeader) &&
                   rest->size() < static_cast<std::size_t>(last->FrameBytes());
    }
    if (!rest->empty() && !id3v1 && !cutShort) {
        return std::nullopt;
    }
    layout.trim = GaplessTrim(info, layout.firstHeader.SamplesPerFrame());
    // Where libmpg123 skips frames unread before its first decoded one, the reservoir of that
    // frame is whatever its buffers held: no piece could be primed the same way.
    if (layout.trim.FirstDecodedFrame() > 0) {
        return std::nullopt;
    }
    return layout;
}

}  // namespace stadivox::audio
