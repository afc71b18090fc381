/*
 * Builds each piece's decoder input in a single pass over the file. Read first copies the silent
 * frame and priming bytes left by the previous call, then appends the piece's own frames, and near
 * the end prepares the same two for the next piece. Calls must therefore follow index order with
 * one plan.
 */
#include "audio/mpeg_piece_reader.h"

#include <algorithm>

namespace stadivox::audio {

MpegPieceReader::MpegPieceReader(const std::string& utf8Path, const MpegStreamLayout& layout)
    : reader_(utf8Path, layout.firstAudioFrameOffset) {}

bool MpegPieceReader::Read(const MpegPiecePlan& plan, std::int64_t index, MpegPiece& piece) {
    piece.frames = plan.Piece(index);
    piece.input.clear();
    if (index > 0) {
        piece.input.insert(piece.input.end(), silentFrame_.begin(), silentFrame_.end());
        piece.input.insert(piece.input.end(), primingBytes_.begin(), primingBytes_.end());
    }
    // The next piece's handle starts with the silent frame in place of its first frame.
    const std::int64_t gridFrame = piece.frames.nextHandleStart;
    // For MPEG-1 with the next start at 256, the loop ends at 258: frame 257 closes this piece and
    // also primes the next. In the last piece `gridFrame` is the file's frame count, so nothing is
    // prepared.
    for (const std::int64_t end = piece.frames.first + piece.frames.count; framesRead_ < end;
         ++framesRead_) {
        const auto frame = reader_.Next();
        if (!frame) {
            return false;
        }
        // Must come before KeepMainData takes this frame: the reservoir has to end with the
        // previous frame's main data.
        if (framesRead_ == gridFrame + 1) {
            MakeSilentFrame(frame->header, MainDataBegin(frame->bytes, frame->header));
            primingBytes_.clear();
        }
        if (framesRead_ > gridFrame) {
            primingBytes_.insert(primingBytes_.end(), frame->bytes.begin(), frame->bytes.end());
        }
        piece.input.insert(piece.input.end(), frame->bytes.begin(), frame->bytes.end());
        KeepMainData(frame->bytes.subspan(static_cast<std::size_t>(frame->header.SideInfoOffset() +
                                                                   frame->header.SideInfoBytes())));
    }
    return true;
}

void MpegPieceReader::KeepMainData(std::span<const unsigned char> mainData) {
    reservoir_.insert(reservoir_.end(), mainData.begin(), mainData.end());
    // Trimming only past 2048 bytes avoids shifting the vector on every frame.
    if (reservoir_.size() > 2048) {
        reservoir_.erase(reservoir_.begin(),
                         reservoir_.end() - static_cast<std::ptrdiff_t>(kMaxReservoir));
    }
}

void MpegPieceReader::MakeSilentFrame(const Layer3Header& next, int reservoirBytes) {
    const Layer3Header header{(next.bits & ~0xf200u) | (14u << 12) | 0x10000u};
    // For MPEG-1 at 44100 Hz: 144000 * 320 / 44100 = 1044 bytes, 1008 of them main data, which
    // holds the longest reach of 511.
    const auto size = static_cast<std::size_t>(header.FrameBytes());
    silentFrame_.assign(size, 0);
    silentFrame_[0] = static_cast<unsigned char>(header.bits >> 24);
    silentFrame_[1] = static_cast<unsigned char>(header.bits >> 16);
    silentFrame_[2] = static_cast<unsigned char>(header.bits >> 8);
    silentFrame_[3] = static_cast<unsigned char>(header.bits);
    const auto count = std::min(static_cast<std::size_t>(reservoirBytes), reservoir_.size());
    std::copy(reservoir_.end() - static_cast<std::ptrdiff_t>(count), reservoir_.end(),
              silentFrame_.end() - static_cast<std::ptrdiff_t>(count));
}

}  // namespace stadivox::audio
