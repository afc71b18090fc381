#include "core/chant_catalogue.h"

#include <algorithm>
#include <map>

#include "core/file_system.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

// The chant a sounds folder file is named for: fm_pl_<ID>.wav or fm_tm_<ID>.wav in any case.
std::optional<ChantRef> ChantOfFileName(std::string_view name) {
    const std::string lower = AsciiLower(name);
    if (lower.size() <= 10 || !lower.ends_with(".wav")) {
        return std::nullopt;
    }
    ChantRef chant;
    if (lower.starts_with("fm_pl_")) {
        chant.kind = ChantKind::Player;
    } else if (lower.starts_with("fm_tm_")) {
        chant.kind = ChantKind::Team;
    } else {
        return std::nullopt;
    }
    chant.id = lower.substr(6, lower.size() - 10);
    if (!std::all_of(chant.id.begin(), chant.id.end(), IsIdCharacter)) {
        return std::nullopt;
    }
    return chant;
}

using ChantMap = std::map<ChantRef, CatalogueChant>;

CatalogueChant& Entry(ChantMap& chants, const ChantRef& chant) {
    CatalogueChant& entry = chants[chant];
    entry.chant = chant;
    return entry;
}

// A sounds folder that cannot be listed in full is an error: every chant would seem to have no
// file, and dropping "missing" lines would empty the list.
std::expected<Catalogue, std::string> Join(std::string_view list, const fs::path& sounds) {
    ChantMap chants;
    std::size_t number = 0;
    for (const ListLine& line : SplitListLines(list)) {
        ++number;
        if (const auto chant = ParseChantLine(line.text)) {
            Entry(chants, *chant).lines.push_back(number);
        }
    }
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
            ChantFile file{name, it->file_size(statusError), ReadWavFacts(it->path())};
            Entry(chants, *chant).files.push_back(std::move(file));
        }
    }
    if (error) {
        return std::unexpected(FileSystemError(error, "read the folder", sounds).what());
    }

    Catalogue catalogue;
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
        if (std::any_of(entry.files.begin(), entry.files.end(), [](const ChantFile& file) {
                return !file.wav || !file.wav->GameCanPlay();
            })) {
            entry.findings.push_back(Finding::NotPlayable);
        }
        catalogue.chants.push_back(std::move(entry));
    }
    std::sort(catalogue.chants.begin(), catalogue.chants.end(),
              [](const CatalogueChant& a, const CatalogueChant& b) {
                  return ChantOrderLess(a.chant, b.chant);
              });
    return catalogue;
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
    }
    return "unknown";
}

bool Catalogue::Clean() const {
    return std::all_of(chants.begin(), chants.end(),
                       [](const CatalogueChant& chant) { return chant.findings.empty(); });
}

std::expected<std::string, std::string> ReadMatchSoundsList(const GameFolder& game) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected("The game has no match-sounds list: " + game.MatchSoundsList());
    }
    try {
        return ReadFileBytes(PathFromUtf8(game.MatchSoundsList()));
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
}

std::expected<Catalogue, std::string> ReadCatalogue(const GameFolder& game) {
    const auto list = ReadMatchSoundsList(game);
    if (!list) {
        return std::unexpected(list.error());
    }
    return Join(*list, PathFromUtf8(game.SoundsFolder()));
}

std::expected<void, std::string> ReplaceMatchSoundsList(const GameFolder& game,
                                                        std::string_view before,
                                                        std::string_view after) {
    const fs::path list = PathFromUtf8(game.MatchSoundsList());
    try {
        // A line that the game's tools or another Stadivox added meanwhile must not be lost.
        if (ReadFileBytes(list) != before) {
            return std::unexpected(
                "The match-sounds list changed meanwhile; nothing was changed: " +
                Utf8FromPath(list));
        }
        fs::path backup = list;
        backup += PathFromUtf8(kListBackupSuffix);
        WriteFileAtomically(backup, before);
        WriteFileAtomically(list, after);
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

std::expected<ChantChange, std::string> RemoveChant(const GameFolder& game, const ChantRef& chant) {
    const auto list = ReadMatchSoundsList(game);
    if (!list) {
        return std::unexpected(list.error());
    }
    const auto joined = Join(*list, PathFromUtf8(game.SoundsFolder()));
    if (!joined) {
        return std::unexpected(joined.error());
    }
    const Catalogue& catalogue = *joined;
    const auto found =
        std::find_if(catalogue.chants.begin(), catalogue.chants.end(),
                     [&](const CatalogueChant& entry) { return entry.chant == chant; });
    if (found == catalogue.chants.end()) {
        return std::unexpected("The game has no " + std::string(KindName(chant.kind)) + " chant " +
                               chant.id + ".");
    }
    ChantChange change;
    // Files first: should one refuse to go, the list still names the chant.
    for (const ChantFile& file : found->files) {
        std::error_code error;
        const fs::path path = PathFromUtf8(game.SoundsFolder()) / PathFromUtf8(file.name);
        const bool removed = fs::remove(path, error);
        if (error) {
            return std::unexpected(FileSystemError(error, "remove", path).what());
        }
        change.filesRemoved += removed ? 1 : 0;
    }
    if (!found->lines.empty()) {
        const std::string kept = WithoutLines(
            *list, [&](const ChantRef& line) { return line == chant; }, change.linesRemoved);
        if (auto replaced = ReplaceMatchSoundsList(game, *list, kept); !replaced) {
            return std::unexpected(replaced.error());
        }
    }
    return change;
}

std::expected<ChantChange, std::string> RepairChants(const GameFolder& game, bool dropMissing) {
    const auto list = ReadMatchSoundsList(game);
    if (!list) {
        return std::unexpected(list.error());
    }
    const auto joined = Join(*list, PathFromUtf8(game.SoundsFolder()));
    if (!joined) {
        return std::unexpected(joined.error());
    }
    const Catalogue& catalogue = *joined;
    ChantChange change;
    std::string repaired = *list;
    if (dropMissing && !IsExistingFolder(PathFromUtf8(game.SoundsFolder()))) {
        // Without the folder every line would count as missing; more likely it is elsewhere.
        return std::unexpected("The game has no sounds folder, so no line is dropped: " +
                               game.SoundsFolder());
    }
    if (dropMissing) {
        repaired = WithoutLines(
            repaired,
            [&](const ChantRef& line) {
                return std::any_of(catalogue.chants.begin(), catalogue.chants.end(),
                                   [&](const CatalogueChant& entry) {
                                       return entry.chant == line && entry.files.empty();
                                   });
            },
            change.linesRemoved);
    }
    for (const CatalogueChant& entry : catalogue.chants) {
        if (entry.lines.empty()) {
            AppendChantLine(repaired, ChantLine(entry.chant.kind, entry.chant.id));
            ++change.linesAdded;
        }
    }
    if (repaired != *list) {
        if (auto replaced = ReplaceMatchSoundsList(game, *list, repaired); !replaced) {
            return std::unexpected(replaced.error());
        }
    }
    return change;
}

}  // namespace stadivox
