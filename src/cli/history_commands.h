#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_folder.h"

namespace stadivox::cli {

// `history [--json] [--keep N]`: the changes that can be undone, the latest first, and what the
// history holds against its bounds; with `keep`, the oldest are dropped first.
int History(const GameFolder& game, bool json, std::optional<std::size_t> keep, std::ostream& out,
            std::ostream& err);

// `undo`: takes back the latest change.
int Undo(const GameFolder& game, std::ostream& out, std::ostream& err);

// The note a change prints when the history dropped its oldest changes to make room.
void ReportDropped(const std::vector<std::string>& dropped, std::ostream& out);

}  // namespace stadivox::cli
