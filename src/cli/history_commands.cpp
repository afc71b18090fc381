#include "cli/history_commands.h"

#include <nlohmann/json.hpp>

#include <iomanip>

#include "cli/commands.h"
#include "core/change_history.h"

namespace stadivox::cli {

int History(const GameFolder& game, bool json, std::ostream& out, std::ostream& err) {
    const auto changes = ListChanges(game);
    if (!changes) {
        err << changes.error() << "\n";
        return kFailure;
    }
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ChangeRecord& change : *changes) {
            list.push_back(
                {{"number", change.number},
                 {"kind", change.readable ? nlohmann::ordered_json(ChangeKindName(change.kind))
                                          : nlohmann::ordered_json(nullptr)},
                 {"what", change.what},
                 {"time", change.time},
                 {"files", change.files},
                 {"bytes", change.bytes},
                 {"finished", change.finished},
                 {"readable", change.readable}});
        }
        out << nlohmann::ordered_json{{"game", game.text()}, {"changes", std::move(list)}}.dump(
                   2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
        return kSuccess;
    }
    for (const ChangeRecord& change : *changes) {
        out << std::right << std::setw(6) << change.number << "  "
            << (change.time.empty() ? std::string(20, ' ') : change.time) << "  " << change.what
            << (!change.readable  ? " (undo stops here)"
                : change.finished ? ""
                                  : " (interrupted)")
            << "\n";
    }
    return kSuccess;
}

int Undo(const GameFolder& game, std::ostream& out, std::ostream& err) {
    const auto undone = UndoLatestChange(game);
    if (!undone) {
        err << undone.error() << "\n";
        return kFailure;
    }
    out << "undid " << undone->what << "\n";
    return kSuccess;
}

void ReportDropped(const std::vector<std::string>& dropped, std::ostream& out) {
    for (const std::string& what : dropped) {
        out << "the history is full: the " << what << " can no longer be undone\n";
    }
}

}  // namespace stadivox::cli
