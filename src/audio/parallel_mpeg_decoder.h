#pragma once

#include <memory>
#include <string>

#include "audio/decoder.h"
#include "audio/mpeg_piece_plan.h"

namespace stadivox::audio {

// Whether this process's libmpg123 is the one the pieces were validated against (1.31, with a
// decoder that does not dither): its internal behaviour is what makes them exact.
bool ParallelMpegDecodingApplies();

// The MPEG layer III file decoded in pieces on the cores that are free, giving the same bytes
// as `sequential`, an MPEG decoder just opened on the same file. `sequential` itself where the
// pieces could not give exactly its bytes; it also takes over should a piece fail.
std::unique_ptr<Decoder> DecodeOnAllCores(const std::string& utf8Path,
                                          std::unique_ptr<Decoder> sequential,
                                          const PieceCuts& cuts = {});

}  // namespace stadivox::audio
