#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/decoder.h"

namespace stadivox::audio {

// Whether this process's libmpg123 is the one the pieces were validated against (1.31, with a
// decoder that does not dither): its internal behaviour is what makes them exact.
bool ParallelMpegDecodingApplies();

// The MPEG layer III file decoded in pieces on the cores that are free, giving the same bytes
// as `sequential`, an MPEG decoder just opened on the same file. `sequential` itself where the
// pieces could not give exactly its bytes; it also takes over should a piece fail.
// Where the pieces' handles start: every `every` frames, or at the given frames. A start off
// the synthesis filter's grid (4 frames for MPEG-1, 8 for MPEG-2 and 2.5) or too close to the
// previous one is passed over.
struct PieceCuts {
    std::int64_t every = 256;
    std::vector<std::int64_t> handleStarts;
};

std::unique_ptr<Decoder> DecodeOnAllCores(const std::string& utf8Path,
                                          std::unique_ptr<Decoder> sequential,
                                          const PieceCuts& cuts = {});

}  // namespace stadivox::audio
