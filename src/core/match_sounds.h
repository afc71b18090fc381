#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/game_folder.h"
#include "core/game_lock.h"

namespace stadivox {

struct RegistrationFailure {
    enum class Reason {
        MissingList,  // the game has no match-sounds list (or its path is too long to open)
        FileSystem,   // reading or appending failed; `message` is the system's own
    };
    Reason reason;
    std::string message;
};

// Makes sure the game's match-sounds list holds `chantLine`: searches it line by line (CR LF or
// LF) and appends the line, ended by CR LF, when no line equals it byte for byte. True when the
// line was appended. A list whose last line is "#", or is not ended, gets a CR LF first. Holds
// the game's lock from the search to the end of the append; a failed append leaves the list as
// it was.
std::expected<bool, RegistrationFailure> RegisterChantLine(const GameFolder& game,
                                                           std::string_view chantLine);
// The same for a caller that holds the lock already.
std::expected<bool, RegistrationFailure> RegisterChantLine(const GameLock& lock,
                                                           const GameFolder& game,
                                                           std::string_view chantLine);

// Whether a line of the list equals `chantLine` byte for byte.
bool ListHoldsLine(std::string_view list, std::string_view chantLine);

}  // namespace stadivox
