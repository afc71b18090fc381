#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/mpeg_stream.h"

namespace stadivox::audio {

// Where the pieces' handles start: every `every` frames, or at the given frames. A start off
// the synthesis filter's grid (4 frames for MPEG-1, 8 for MPEG-2 and 2.5) or too close to the
// previous one is passed over.
struct PieceCuts {
    std::int64_t every = 256;
    std::vector<std::int64_t> handleStarts;
};

// The frames of one piece: those its handle decodes first and drops, then its own.
struct PieceFrames {
    std::int64_t first = 0;  // the first frame kept
    std::int64_t count = 0;
    int dropped = 0;  // the silent frame and the priming frames before `first`
    // Where the next piece's handle starts (the file's frame count after the last piece): the
    // frame the next piece's silent frame stands in for.
    std::int64_t nextHandleStart = 0;
};

// One piece on its way: the bytes its handle reads, then the samples it keeps.
struct MpegPiece {
    PieceFrames frames;
    std::vector<unsigned char> input;
    std::vector<char> output;
    std::size_t outputSize = 0;
};

// An MPEG layer III file cut at frame boundaries into pieces that decode apart from each other.
// A piece's handle starts on the grid, decodes a silent frame carrying the bit reservoir, then
// `priming` real frames whose samples it drops, so that its IMDCT overlap and synthesis filter
// stand where the sequential decoder's do.
class MpegPiecePlan {
public:
    MpegPiecePlan(const MpegStreamLayout& layout, const PieceCuts& cuts);

    std::int64_t PieceCount() const { return 1 + static_cast<std::int64_t>(handleStarts_.size()); }
    PieceFrames Piece(std::int64_t index) const;
    int PrimingFrames() const { return priming_; }
    const std::vector<std::int64_t>& HandleStarts() const { return handleStarts_; }

private:
    std::int64_t HandleStart(std::int64_t piece) const {
        return handleStarts_[static_cast<std::size_t>(piece - 1)];
    }

    std::int64_t audioFrames_ = 0;
    int priming_ = 1;
    std::vector<std::int64_t> handleStarts_;  // of every piece after the first
};

}  // namespace stadivox::audio
