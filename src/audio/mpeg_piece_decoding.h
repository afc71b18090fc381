#pragma once

#include "audio/decoder.h"
#include "audio/mpeg_piece_plan.h"
#include "audio/mpeg_stream.h"

namespace stadivox::audio {

// Decodes one piece's input with a libmpg123 handle of its own, reading from memory, without
// gapless trimming or Info frame detection, then drops the samples of the frames before the
// piece and keeps of each frame what gapless decoding keeps (`trim`). False when the handle does
// not give exactly the samples the piece's frames hold in `format`: the piece cannot stand in
// for the sequential decoder then. Throws nothing.
bool DecodeMpegPiece(MpegPiece& piece, const DecodedFormat& format, const GaplessTrim& trim,
                     int samplesPerFrame) noexcept;

}  // namespace stadivox::audio
