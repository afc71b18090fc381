#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The frame structure of an MPEG audio layer III stream, read the way libmpg123 1.31 reads it:
// enough to cut the stream into pieces that separate decoders turn into exactly the samples one
// decoder would give, and to trim them by libmpg123's own gapless rules.
namespace stadivox::audio {

struct Layer3Header {
    std::uint32_t bits = 0;

    bool Mpeg1() const { return ((bits >> 19) & 3) == 3; }
    bool HasCrc() const { return ((bits >> 16) & 1) == 0; }
    int BitrateIndex() const { return static_cast<int>((bits >> 12) & 15); }
    int RateIndex() const { return static_cast<int>((bits >> 10) & 3); }
    bool Padded() const { return ((bits >> 9) & 1) != 0; }
    bool Mono() const { return ((bits >> 6) & 3) == 3; }

    int Channels() const { return Mono() ? 1 : 2; }
    int SampleRate() const;
    int SamplesPerFrame() const { return Mpeg1() ? 1152 : 576; }
    int FrameBytes() const;
    int SideInfoBytes() const;
    // Where the side information starts: after the header and the CRC word.
    int SideInfoOffset() const { return HasCrc() ? 6 : 4; }
    int MainDataBytes() const { return FrameBytes() - SideInfoOffset() - SideInfoBytes(); }
    // Version, layer, rate and channel mode: what every frame of a stream the pieces can be
    // cut from shares with the first.
    bool SameStreamAs(const Layer3Header& other) const;
};

// A layer III header with a bitrate and rate from the tables; free format, layers I and II and
// reserved values give none.
std::optional<Layer3Header> ParseLayer3Header(const unsigned char* bytes);

// How far back into earlier frames a frame's main data begins (the bit reservoir).
int MainDataBegin(std::span<const unsigned char> frame, const Layer3Header& header);

// The Xing/Info frame libmpg123 looks for in the first frame, with its gapless facts.
struct InfoFrame {
    std::int64_t frames = 0;  // 0 when it gives no usable count
    bool lameData = false;
    int delay = 0;
    int padding = 0;
};
std::optional<InfoFrame> ReadInfoFrame(std::span<const unsigned char> frame,
                                       const Layer3Header& header);

// libmpg123's gapless trimming: which samples of each audio frame (counted after an Info frame)
// reach the output.
class GaplessTrim {
public:
    GaplessTrim() = default;
    GaplessTrim(const std::optional<InfoFrame>& info, int samplesPerFrame);

    struct Window {
        int from = 0;
        int to = 0;
    };
    Window KeptSamples(std::int64_t frame) const;
    // The first frame libmpg123 runs through its decoder; the frames before it are skipped unread.
    std::int64_t FirstDecodedFrame() const;

private:
    int samplesPerFrame_ = 0;
    std::int64_t frames_ = 0;
    std::int64_t begin_ = 0;
    std::int64_t end_ = 0;
};

// Walks the frames of a file one after another through a buffer of its own.
class MpegFrameReader {
public:
    MpegFrameReader(const std::string& utf8Path, std::int64_t offset);
    ~MpegFrameReader();
    MpegFrameReader(const MpegFrameReader&) = delete;
    MpegFrameReader& operator=(const MpegFrameReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // The next whole frame, valid until the following call; none at a place that holds no
    // complete layer III frame (the end, junk, a tag).
    struct Frame {
        Layer3Header header;
        std::span<const unsigned char> bytes;
    };
    std::optional<Frame> Next();
    // Up to `count` bytes from the current place, left unread.
    std::span<const unsigned char> Peek(std::size_t count);
    // The bytes from the current place to the end of the file, once Next() gave none; none
    // when there are more than `atMost`.
    std::optional<std::span<const unsigned char>> Rest(std::size_t atMost);

private:
    bool Fill(std::size_t wanted);

    std::FILE* file_ = nullptr;
    std::vector<unsigned char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

// What a first walk through a file found: where its audio frames lie and how they are trimmed;
// none when the stream holds anything the pieces cannot reproduce exactly (junk between frames,
// a change of format, bytes after the last frame other than an ID3v1 tag or an incomplete frame,
// a bit reservoir reaching before the stream or past what the previous frames hold).
struct MpegStreamLayout {
    std::int64_t firstAudioFrameOffset = 0;  // after an ID3v2 tag and an Info frame
    std::int64_t audioFrames = 0;
    Layer3Header firstHeader;
    GaplessTrim trim;
};
std::optional<MpegStreamLayout> ReadMpegStreamLayout(const std::string& utf8Path);

}  // namespace stadivox::audio
