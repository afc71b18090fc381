#include "core/chant_catalogue.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "core/change_history.h"
#include "core/file_system.h"
#include "core/game_change.h"
#include "core/match_sounds_list.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

using ChantMap = std::map<ChantRef, CatalogueChant>;

CatalogueChant& Entry(ChantMap& chants, const ChantRef& chant) {
    CatalogueChant& entry = chants[chant];
    entry.chant = chant;
    return entry;
}

// Which chant files' WAV headers a reading needs.
enum class Headers {
    All,              // list, check
    WithoutLineOnly,  // repair: only files it may register
    None,             // remove
};

// A temporary file counts as left over once nobody has written to it for this long: a running
// install writes its file continuously and renames it within seconds of the last write.
constexpr auto kLeftoverAge = std::chrono::minutes(1);

bool IsLeftover(const fs::directory_entry& entry, const std::string& name) {
    if (!IsTemporaryFileName(name)) {
        return false;
    }
    std::error_code error;
    const auto written = entry.last_write_time(error);
    return !error && fs::file_time_type::clock::now() - written > kLeftoverAge;
}

// The list's folder within the game folder: "data/match events/".
std::string_view ListFolderText() {
    return kMatchSoundsList.substr(0, kMatchSoundsList.find_last_of(kPathSeparator) + 1);
}

// Leftovers beside the list: writes of the list that were stopped where the system has no
// unnamed files (Windows).
void AddListFolderLeftovers(const GameFolder& game, Catalogue& catalogue) {
    const fs::path folder =
        PathFromUtf8(WithTrailingSeparator(game.text()) + std::string(ListFolderText()));
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (IsLeftover(*it, name)) {
            catalogue.leftovers.push_back(std::string(ListFolderText()) + name);
        }
    }
}

// What a program stopped part-way left in the game's history, named from the game folder.
void AddHistoryLeftovers(const GameFolder& game, Catalogue& catalogue) {
    for (const fs::path& debris : HistoryDebris(game)) {
        std::error_code error;
        const auto written = fs::last_write_time(debris, error);
        if (!error && fs::file_time_type::clock::now() - written > kLeftoverAge) {
            catalogue.leftovers.push_back(std::string("stadivox") + kPathSeparator + "history" +
                                          kPathSeparator + Utf8FromPath(debris.filename()));
        }
    }
}

// A sounds folder that cannot be listed in full is an error: every chant would seem to have no
// file, and dropping "missing" lines would empty the list.
std::expected<Catalogue, std::string> Join(std::string_view list, const GameFolder& game,
                                           Headers headers) {
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    ChantMap chants;
    std::size_t number = 0;
    for (const ListLine& line : SplitListLines(list)) {
        ++number;
        if (const auto chant = ParseChantLine(line.text)) {
            Entry(chants, *chant).lines.push_back(number);
        }
    }
    Catalogue catalogue;
    std::error_code error;
    fs::directory_iterator it(sounds, error);
    if (error == std::errc::no_such_file_or_directory) {
        error.clear();  // no sounds folder yet: no chant files
    }
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->is_directory(statusError)) {
            continue;
        }
        const std::string name = Utf8FromPath(it->path().filename());
        if (const auto chant = ChantOfFileName(name)) {
            CatalogueChant& entry = Entry(chants, *chant);
            const bool readHeader = headers == Headers::All ||
                                    (headers == Headers::WithoutLineOnly && entry.lines.empty());
            ChantFile file{name, it->file_size(statusError),
                           readHeader ? ReadWavFacts(it->path()) : std::nullopt};
            entry.files.push_back(std::move(file));
        } else if (IsLeftover(*it, name)) {
            catalogue.leftovers.push_back(std::string(kSoundsFolder) + name);
        }
    }
    if (error) {
        return std::unexpected(FileSystemError(error, "read the folder", sounds).what());
    }
    AddListFolderLeftovers(game, catalogue);
    AddHistoryLeftovers(game, catalogue);
    std::sort(catalogue.leftovers.begin(), catalogue.leftovers.end());

    catalogue.chants.reserve(chants.size());
    for (auto& [chant, entry] : chants) {
        std::sort(entry.files.begin(), entry.files.end(),
                  [](const ChantFile& a, const ChantFile& b) { return a.name < b.name; });
        if (entry.lines.empty()) {
            entry.findings.push_back(Finding::FileWithoutLine);
        }
        if (entry.files.empty()) {
            entry.findings.push_back(Finding::LineWithoutFile);
        }
        if (entry.lines.size() > 1) {
            entry.findings.push_back(Finding::LineTwice);
        }
        const std::string expected = ChantFileName(chant.kind, chant.id);
        if (std::any_of(entry.files.begin(), entry.files.end(),
                        [&](const ChantFile& file) { return file.name != expected; })) {
            entry.findings.push_back(Finding::NameCase);
        }
        const bool headersRead =
            headers == Headers::All || (headers == Headers::WithoutLineOnly && entry.lines.empty());
        if (headersRead &&
            std::any_of(entry.files.begin(), entry.files.end(), [](const ChantFile& file) {
                return !file.wav || !file.wav->GameCanPlay();
            })) {
            entry.findings.push_back(Finding::NotPlayable);
        }
        if (headersRead &&
            std::any_of(entry.files.begin(), entry.files.end(), [](const ChantFile& file) {
                return file.wav && !file.wav->SizeAgrees();
            })) {
            entry.findings.push_back(Finding::SizeMismatch);
        }
        catalogue.chants.push_back(std::move(entry));
    }
    std::sort(catalogue.chants.begin(), catalogue.chants.end(),
              [](const CatalogueChant& a, const CatalogueChant& b) {
                  return ChantOrderLess(a.chant, b.chant);
              });
    return catalogue;
}

std::string Describe(const ChantRef& chant) {
    return std::string(KindName(chant.kind)) + " " + chant.id;
}

// The list without the lines of the chants that `drop` picks, every other byte as it was.
template <class Drop>
std::string WithoutLines(std::string_view list, Drop drop, std::size_t& removed) {
    std::string kept;
    kept.reserve(list.size());
    for (const ListLine& line : SplitListLines(list)) {
        const auto chant = ParseChantLine(line.text);
        if (chant && drop(*chant)) {
            ++removed;
            continue;
        }
        kept += line.text;
        kept += line.ending;
    }
    return kept;
}

}  // namespace

std::string_view FindingName(Finding finding) {
    switch (finding) {
        case Finding::FileWithoutLine:
            return "file-without-line";
        case Finding::LineWithoutFile:
            return "line-without-file";
        case Finding::LineTwice:
            return "line-twice";
        case Finding::NameCase:
            return "name-case";
        case Finding::NotPlayable:
            return "not-playable";
        case Finding::SizeMismatch:
            return "size-mismatch";
    }
    return "unknown";
}

bool Catalogue::Clean() const {
    return leftovers.empty() &&
           std::all_of(chants.begin(), chants.end(),
                       [](const CatalogueChant& chant) { return chant.findings.empty(); });
}

std::expected<Catalogue, std::string> ReadCatalogue(const GameFolder& game) {
    const auto list = ReadMatchSoundsList(game);
    if (!list) {
        return std::unexpected(list.error());
    }
    return Join(*list, game, Headers::All);
}

std::expected<ChantChange, std::string> RemoveChant(const GameFolder& game, const ChantRef& chant) {
    return RemoveChants(game, {chant});
}

std::expected<ChantChange, std::string> RemoveChants(const GameFolder& game,
                                                     const std::vector<ChantRef>& chants) {
    const std::set<ChantRef> chosen(chants.begin(), chants.end());
    if (chosen.empty()) {
        return ChantChange{};
    }
    auto change = GameChange::Begin(game);
    if (!change) {
        return std::unexpected(std::move(change.error().message));
    }
    const std::string& list = change->list();
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    const auto joined = Join(list, game, Headers::None);
    if (!joined) {
        return std::unexpected(joined.error());
    }
    // Every chant asked for must be there, or none goes: a removal is one change.
    std::vector<const CatalogueChant*> found;
    bool anyLine = false;
    for (const ChantRef& chant : chosen) {
        const auto entry =
            std::find_if(joined->chants.begin(), joined->chants.end(),
                         [&](const CatalogueChant& candidate) { return candidate.chant == chant; });
        if (entry == joined->chants.end()) {
            return std::unexpected("The game has no " + std::string(KindName(chant.kind)) +
                                   " chant " + chant.id + ".");
        }
        found.push_back(&*entry);
        anyLine = anyLine || !entry->lines.empty();
    }
    ChantChange result;
    std::string kept = list;
    std::optional<PreparedList> prepared;
    if (anyLine) {
        kept = WithoutLines(
            list, [&](const ChantRef& line) { return chosen.contains(line); }, result.linesRemoved);
        auto written = PreparedList::Prepare(change->lock(), game, kept);
        if (!written) {
            return std::unexpected(written.error());
        }
        prepared = std::move(*written);
    }
    ChangeScope scope{.kind = ChangeKind::Remove,
                      .what = chosen.size() == 1
                                  ? "removal of " + Describe(*chosen.begin())
                                  : "removal of " + std::to_string(chosen.size()) + " chants",
                      .putsBack = "the chant",
                      .list = prepared ? ListChange::Replace : ListChange::None,
                      .listAfter = kept};
    for (const CatalogueChant* entry : found) {
        for (const ChantFile& file : entry->files) {
            scope.files.push_back(sounds / PathFromUtf8(file.name));
        }
    }
    if (auto started = change->Start(scope); !started) {
        return std::unexpected(std::move(started.error().message));
    }
    const auto fail = [&](const std::string& why) {
        return std::unexpected(change->Fail(why, "; nothing was changed").message);
    };
    for (const fs::path& path : scope.files) {
        std::error_code error;
        const bool removed = fs::remove(path, error);
        if (error) {
            return fail(FileSystemError(error, "remove", path).what());
        }
        result.filesRemoved += removed ? 1 : 0;
    }
    try {
        SyncFolder(sounds);
    } catch (const FileSystemError& error) {
        return fail(error.what());
    }
    if (prepared) {
        if (auto committed = prepared->Commit(list); !committed) {
            return fail(committed.error());
        }
    }
    auto finished = change->Commit(kept);
    if (!finished) {
        return std::unexpected(std::move(finished.error().message));
    }
    result.historyDropped = std::move(*finished);
    return result;
}

std::expected<ChantChange, std::string> RepairChants(const GameFolder& game, bool dropMissing) {
    auto change = GameChange::Begin(game);
    if (!change) {
        return std::unexpected(std::move(change.error().message));
    }
    const std::string& list = change->list();
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    if (dropMissing && !IsExistingFolder(sounds)) {
        // Without the folder every line would count as missing; more likely it is elsewhere.
        return std::unexpected("The game has no sounds folder, so no line is dropped: " +
                               game.SoundsFolder());
    }
    const auto joined = Join(list, game, Headers::WithoutLineOnly);
    if (!joined) {
        return std::unexpected(joined.error());
    }
    const Catalogue& catalogue = *joined;
    ChantChange result;
    std::string repaired = list;
    if (dropMissing) {
        std::set<ChantRef> missing;
        for (const CatalogueChant& entry : catalogue.chants) {
            if (entry.files.empty()) {
                missing.insert(entry.chant);
            }
        }
        repaired = WithoutLines(
            repaired, [&](const ChantRef& line) { return missing.contains(line); },
            result.linesRemoved);
    }
    for (const CatalogueChant& entry : catalogue.chants) {
        if (!entry.lines.empty()) {
            continue;
        }
        // Only a chant that lacks nothing but its line: the game would not play the others.
        if (entry.findings != std::vector<Finding>{Finding::FileWithoutLine}) {
            result.notRegistered.push_back(entry);
            continue;
        }
        AppendChantLine(repaired, ChantLine(entry.chant.kind, entry.chant.id));
        ++result.linesAdded;
    }
    // Files of interrupted runs are no chants: they go without a record (a history's leftover
    // is a folder).
    for (const std::string& name : catalogue.leftovers) {
        std::error_code error;
        if (fs::remove_all(PathFromUtf8(WithTrailingSeparator(game.text()) + name), error) > 0) {
            ++result.leftoversRemoved;
        }
    }
    if (repaired == list) {
        return result;
    }
    auto prepared = PreparedList::Prepare(change->lock(), game, repaired);
    if (!prepared) {
        return std::unexpected(prepared.error());
    }
    if (auto started = change->Start(ChangeScope{
            .kind = ChangeKind::Repair,
            .what = "repair (" + std::to_string(result.linesAdded) + " line(s) added, " +
                    std::to_string(result.linesRemoved) + " removed)",
            .putsBack = "the list",
            .list = ListChange::Replace,
            .listAfter = repaired,
        });
        !started) {
        return std::unexpected(std::move(started.error().message));
    }
    if (auto committed = prepared->Commit(list); !committed) {
        return std::unexpected(change->Fail(committed.error(), "; nothing was changed").message);
    }
    auto finished = change->Commit(repaired);
    if (!finished) {
        return std::unexpected(std::move(finished.error().message));
    }
    result.historyDropped = std::move(*finished);
    return result;
}

}  // namespace stadivox
