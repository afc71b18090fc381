#include "cli/history_commands.h"

#include <nlohmann/json.hpp>

#include <iomanip>
#include <sstream>

#include "cli/commands.h"
#include "core/change_history.h"

namespace stadivox::cli {

namespace {

// "12.3 MiB"
std::string SizeText(std::uint64_t bytes) {
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::ostringstream text;
    text << std::fixed << std::setprecision(mib < 10 ? 1 : 0) << mib << " MiB";
    return text.str();
}

}  // namespace

int History(const GameFolder& game, bool json, std::optional<std::size_t> keep, std::ostream& out,
            std::ostream& err) {
    std::vector<std::string> dropped;
    if (keep) {
        auto kept = KeepLatestChanges(game, *keep);
        if (!kept) {
            err << kept.error() << "\n";
            return kFailure;
        }
        dropped = std::move(*kept);
    }
    const auto changes = ListChanges(game);
    if (!changes) {
        err << changes.error() << "\n";
        return kFailure;
    }
    const HistorySize size = MeasureHistory(game);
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
        out << nlohmann::ordered_json{{"game", game.text()},
                                      {"changes", std::move(list)},
                                      {"dropped", dropped},
                                      {"bytes", size.bytes},
                                      {"max_changes", kHistoryMaxChanges},
                                      {"max_bytes", kHistoryMaxBytes}}
                   .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
        return kSuccess;
    }
    for (const std::string& what : dropped) {
        out << "dropped the " << what << ": it can no longer be undone\n";
    }
    for (const ChangeRecord& change : *changes) {
        out << std::right << std::setw(6) << change.number << "  "
            << (change.time.empty() ? std::string(20, ' ') : change.time) << "  " << change.what
            << (!change.readable  ? " (undo stops here)"
                : change.finished ? ""
                                  : " (interrupted)")
            << "\n";
    }
    out << size.changes << " change(s) of at most " << kHistoryMaxChanges << ", "
        << SizeText(size.bytes) << " of at most " << SizeText(kHistoryMaxBytes)
        << " (history --keep N drops the oldest)\n";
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
