#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "audio/mpeg_piece_plan.h"
#include "audio/mpeg_stream.h"

namespace stadivox::audio {

// Reads the pieces of a plan, in order, in one pass over the file. A piece after the first
// starts with a silent frame made here (the piece's header at bitrate index 14, no padding, no
// CRC, all side information zero) whose main data ends with exactly the bit reservoir the next
// frame reaches back for, taken from the frames before it, and the priming frames.
class MpegPieceReader {
public:
    MpegPieceReader(const std::string& utf8Path, const MpegStreamLayout& layout);

    // Piece `index`, the one after the last read; false where the file does not hold the frames
    // its layout promised.
    bool Read(const MpegPiecePlan& plan, std::int64_t index, MpegPiece& piece);

private:
    void KeepMainData(std::span<const unsigned char> mainData);
    void MakeSilentFrame(const Layer3Header& next, int reservoirBytes);

    // The most a frame's bit reservoir reaches back.
    static constexpr std::size_t kMaxReservoir = 511;

    MpegFrameReader reader_;
    std::int64_t framesRead_ = 0;
    std::vector<unsigned char> reservoir_;
    std::vector<unsigned char> silentFrame_;
    std::vector<unsigned char> primingBytes_;
};

}  // namespace stadivox::audio
