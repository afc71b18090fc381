#include "core/match_sounds.h"

#include "core/match_sounds_list.h"
#include "core/match_sounds_text.h"

namespace stadivox {

bool ListHoldsLine(std::string_view list, std::string_view chantLine) {
    for (const ListLine& line : SplitListLines(list)) {
        if (line.text == chantLine) {
            return true;
        }
    }
    return false;
}

std::expected<bool, RegistrationFailure> RegisterChantLine(const GameFolder& game,
                                                           std::string_view chantLine) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected(RegistrationFailure{RegistrationFailure::Reason::MissingList, {}});
    }
    const auto lock = LockGame(game);
    if (!lock) {
        return std::unexpected(
            RegistrationFailure{RegistrationFailure::Reason::FileSystem, lock.error().message});
    }
    return RegisterChantLine(*lock, game, chantLine);
}

std::expected<bool, RegistrationFailure> RegisterChantLine(const GameLock& lock,
                                                           const GameFolder& game,
                                                           std::string_view chantLine) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected(RegistrationFailure{RegistrationFailure::Reason::MissingList, {}});
    }
    const auto list = ReadListToChange(lock, game);
    if (!list) {
        return std::unexpected(
            RegistrationFailure{RegistrationFailure::Reason::FileSystem, list.error()});
    }
    if (ListHoldsLine(*list, chantLine)) {
        return false;
    }
    if (auto appended = AppendToList(lock, game, ChantLineAddition(EndOf(*list), chantLine));
        !appended) {
        return std::unexpected(
            RegistrationFailure{RegistrationFailure::Reason::FileSystem, appended.error()});
    }
    return true;
}

}  // namespace stadivox
