#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/game_folder.h"

namespace stadivox::cli {

// `history [--json]`: the changes that can be undone, the latest first.
int History(const GameFolder& game, bool json, std::ostream& out, std::ostream& err);

// `undo`: takes back the latest change.
int Undo(const GameFolder& game, std::ostream& out, std::ostream& err);

// The note a change prints when the history dropped its oldest changes to make room.
void ReportDropped(const std::vector<std::string>& dropped, std::ostream& out);

}  // namespace stadivox::cli
