#include "audio/mpeg_piece_plan.h"

namespace stadivox::audio {

MpegPiecePlan::MpegPiecePlan(const MpegStreamLayout& layout, const PieceCuts& cuts)
    : audioFrames_(layout.audioFrames), priming_(layout.firstHeader.Mpeg1() ? 1 : 2) {
    // The synthesis filter's ring of 16 slots turns by 36 slots per MPEG-1 frame and 18 per
    // MPEG-2 frame: a handle started on this grid has the sequential decoder's phase. Each piece
    // after the first keeps the frames from its handle's start + 1 + priming on; it starts
    // before the end, and after the previous piece's priming frames.
    const int grid = layout.firstHeader.Mpeg1() ? 4 : 8;
    const auto usable = [&](std::int64_t start) {
        return start % grid == 0 && start + 1 + priming_ < audioFrames_ &&
               (handleStarts_.empty() ? start > 0 : start >= handleStarts_.back() + grid);
    };
    if (cuts.handleStarts.empty()) {
        for (std::int64_t start = cuts.every; usable(start); start += cuts.every) {
            handleStarts_.push_back(start);
        }
    } else {
        for (const std::int64_t start : cuts.handleStarts) {
            if (usable(start)) {
                handleStarts_.push_back(start);
            }
        }
    }
}

PieceFrames MpegPiecePlan::Piece(std::int64_t index) const {
    const bool last = index + 1 == PieceCount();
    PieceFrames piece;
    piece.first = index == 0 ? 0 : HandleStart(index) + 1 + priming_;
    const std::int64_t end = last ? audioFrames_ : HandleStart(index + 1) + 1 + priming_;
    piece.count = end - piece.first;
    piece.dropped = index == 0 ? 0 : 1 + priming_;
    piece.nextHandleStart = last ? audioFrames_ : HandleStart(index + 1);
    return piece;
}

}  // namespace stadivox::audio
