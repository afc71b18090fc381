#include "core/install_many.h"

#include "core/decoding_cores.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/chant_catalogue.h"
#include "core/chant_source.h"
#include "core/file_system.h"
#include "core/game_change.h"
#include "core/match_sounds_list.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

constexpr char kNoAudioName[] =
    "not an audio file name (.mp3 .wav .flac .ogg .oga .opus .webm .m4a .aac .mp4)";

std::string CheckedId(std::string_view id) {
    return !id.empty() && IsAcceptableIdText(id) ? std::string(id) : std::string();
}

constexpr char kBadId[] = "the ID is not a number of 1 to 10 digits";

// The chant a folder's file is named for, or why it is none.
std::expected<ChantRef, std::string> ChantOfName(std::string_view name,
                                                 std::optional<ChantKind> kindOfBareIds) {
    const std::string_view stem = name.substr(0, name.rfind('.'));
    ChantRef chant;
    std::string_view id = stem;
    const std::string lower = AsciiLower(stem);
    const auto named = std::find_if(kChantKinds.begin(), kChantKinds.end(), [&](const auto& kind) {
        return lower.starts_with(std::string(kind.shortName) + "_");
    });
    if (named != kChantKinds.end()) {
        chant.kind = named->kind;
        id.remove_prefix(named->shortName.size() + 1);
    } else if (kindOfBareIds) {
        chant.kind = *kindOfBareIds;
    } else {
        return std::unexpected("the name is not pl_<ID> or tm_<ID>; choose a kind for bare IDs");
    }
    chant.id = CheckedId(id);
    if (chant.id.empty()) {
        return std::unexpected(kBadId);
    }
    return chant;
}

// The columns a list line may have after its path, in order.
constexpr std::array<const char*, 5> kShapeColumns = {"loudness", "start", "end", "fade-in",
                                                      "fade-out"};

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads what follows a list line's ID: the path, then the shaping columns. Empty, or why the
// line is refused.
std::string ReadSourceAndShape(const fs::path& base, std::string_view rest, BatchItem& item) {
    const std::size_t tab = rest.find('\t');
    // A line without more columns, or one whose tabs belong to an existing file's name, names
    // the source as a list always did.
    if (tab == std::string_view::npos || IsExistingFile(base / PathFromUtf8(rest))) {
        item.source = Utf8FromPath(base / PathFromUtf8(rest));
        return {};
    }
    item.source = Utf8FromPath(base / PathFromUtf8(rest.substr(0, tab)));
    std::vector<std::string_view> cells;
    for (std::size_t from = tab + 1;;) {
        const std::size_t next = rest.find('\t', from);
        cells.push_back(Trimmed(rest.substr(from, next - from)));
        if (next == std::string_view::npos) {
            break;
        }
        from = next + 1;
    }
    if (cells.size() > kShapeColumns.size()) {
        return "more columns than kind, ID, path, loudness, start, end, fade-in and fade-out";
    }
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const std::string_view cell = cells[column];
        if (cell.empty()) {
            continue;
        }
        const std::string name = kShapeColumns[column];
        if (column == 0) {
            const auto target = ParseLoudnessTarget(cell);
            if (!target) {
                return "the loudness is neither a number of LUFS from -70 to below 0 nor "
                       "\"game\": " +
                       std::string(cell);
            }
            item.shape.loudness = target->lufs;
            item.loudnessOfTheGame = !target->lufs;
            continue;
        }
        const auto seconds = ParseSeconds(cell);
        if (!seconds) {
            return "the " + name + " is " + seconds.error();
        }
        switch (column) {
            case 1:
                item.shape.start = *seconds;
                break;
            case 2:
                item.shape.end = *seconds;
                break;
            case 3:
                item.shape.fadeIn = *seconds;
                break;
            default:
                item.shape.fadeOut = *seconds;
                break;
        }
    }
    return {};
}

}  // namespace

BatchPlan PlanFromFiles(const std::vector<fs::path>& files,
                        std::optional<ChantKind> kindOfBareIds) {
    BatchPlan plan;
    for (const fs::path& file : files) {
        const std::string source = Utf8FromPath(file);
        if (!HasAudioName(source)) {
            plan.skipped.push_back(SkippedSource{source, kNoAudioName});
            continue;
        }
        auto chant = ChantOfName(Utf8FromPath(file.filename()), kindOfBareIds);
        if (chant) {
            plan.items.push_back(BatchItem{*chant, source});
        } else {
            plan.skipped.push_back(SkippedSource{source, chant.error()});
        }
    }
    std::sort(plan.items.begin(), plan.items.end(), [](const BatchItem& a, const BatchItem& b) {
        if (a.chant != b.chant) {
            return ChantOrderLess(a.chant, b.chant);
        }
        return a.source < b.source;
    });
    return plan;
}

std::expected<BatchPlan, std::string> PlanFromFolder(const fs::path& folder,
                                                     std::optional<ChantKind> kindOfBareIds) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return std::unexpected(FileSystemError(error, "read the folder", folder).what());
    }
    // Files of other types in the folder are no business of the batch: they are not named.
    std::vector<fs::path> audio;
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (!it->is_directory(statusError) && HasAudioName(Utf8FromPath(it->path()))) {
            audio.push_back(it->path());
        }
    }
    return PlanFromFiles(audio, kindOfBareIds);
}

std::expected<BatchPlan, std::string> PlanFromListFile(const fs::path& listFile) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(listFile);
    } catch (const FileSystemError& error) {
        return std::unexpected(std::string(error.what()));
    }
    BatchPlan plan;
    const fs::path base = listFile.parent_path();
    std::size_t number = 0;
    // Editors on Windows start a UTF-8 file with a byte-order mark; it belongs to no line.
    std::string_view lines = bytes;
    if (lines.starts_with("\xEF\xBB\xBF")) {
        lines.remove_prefix(3);
    }
    for (const ListLine& line : SplitListLines(lines)) {
        ++number;
        std::string_view text = line.text;
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        if (text.find_first_not_of(" \t") == std::string_view::npos || text.starts_with('#')) {
            continue;
        }
        const std::size_t firstTab = text.find('\t');
        const std::size_t secondTab =
            firstTab == std::string_view::npos ? firstTab : text.find('\t', firstTab + 1);
        const std::string where = "line " + std::to_string(number);
        if (secondTab == std::string_view::npos) {
            plan.skipped.push_back(SkippedSource{where, "not kind<TAB>ID<TAB>path"});
            continue;
        }
        const auto kind = KindFromName(AsciiLower(text.substr(0, firstTab)));
        const std::string id = CheckedId(text.substr(firstTab + 1, secondTab - firstTab - 1));
        BatchItem item;
        std::string why;
        try {
            why = ReadSourceAndShape(base, text.substr(secondTab + 1), item);
        } catch (const std::exception&) {
            why = "the path is not valid text";
        }
        if (!why.empty()) {
            plan.skipped.push_back(SkippedSource{where, why});
        } else if (!kind) {
            plan.skipped.push_back(SkippedSource{where, "the kind is neither player nor team"});
        } else if (id.empty()) {
            plan.skipped.push_back(SkippedSource{where, kBadId});
        } else {
            item.chant = ChantRef{*kind, id};
            plan.items.push_back(std::move(item));
        }
    }
    return plan;
}

std::expected<BatchResult, std::string> InstallMany(const GameFolder& game, const BatchPlan& plan,
                                                    const ChantDecoder& decode, std::size_t workers,
                                                    const BatchProgress& onProgress,
                                                    const ChantShaper& shape) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected("The game has no match-sounds list: " + game.MatchSoundsList());
    }
    // A list that will be refused is refused before any file is decoded. Read under the lock:
    // on Windows an open for reading denies writing, and another program may be writing.
    if (auto check = GameChange::Begin(game); !check) {
        return std::unexpected(std::move(check.error().message));
    }
    std::error_code ignored;
    fs::create_directories(PathFromUtf8(game.SoundsFolder()), ignored);

    BatchResult result;
    result.skipped = plan.skipped;
    // A chant named twice would be written twice at once: the first source wins.
    std::vector<const BatchItem*> work;
    std::set<ChantRef> seen;
    for (const BatchItem& item : plan.items) {
        if (seen.insert(item.chant).second) {
            work.push_back(&item);
        } else {
            result.skipped.push_back(SkippedSource{item.source, "the same chant came earlier"});
        }
    }

    // Each file is written under a temporary name by the workers, without the lock; all are
    // renamed into place at the end, under it, together with the list's one change.
    std::vector<std::unique_ptr<StagedFile>> staged(work.size());
    std::vector<std::string> reasons(work.size());
    std::vector<char> converted(work.size(), 0);  // not vector<bool>: workers write side by side
    std::vector<std::string> shapedHow(work.size());
    std::atomic<std::size_t> next = 0;
    std::size_t done = 0;  // under the progress lock, so the reports never go back
    std::mutex progress;
    const auto worker = [&] {
        // Held while this worker has files; a long MPEG file borrows the cores others free.
        const auto core = CoreLease::TryTakeForThisThread();
        for (std::size_t i = next++; i < work.size(); i = next++) {
            const BatchItem& item = *work[i];
            std::string failure;
            // Whatever goes wrong with one file (memory included) skips only that file.
            try {
                const fs::path target =
                    PathFromUtf8(game.ChantFile(item.chant.kind, item.chant.id));
                auto file = std::make_unique<StagedFile>(TemporaryNameBeside(target));
                const fs::path source = PathFromUtf8(item.source);
                if (!HasAudioName(item.source)) {
                    failure = kNoAudioName;
                } else if (auto why = WhyNotRegularFile(source)) {
                    failure = std::move(*why);
                } else if (auto refusal = RefusalOf(source)) {
                    failure = std::move(refusal->reason);
                } else if (item.AsksForShaping()) {
                    if (item.loudnessOfTheGame && !item.shape.loudness) {
                        failure = "the loudness of the game's chants was not told";
                    } else if (!shape) {
                        failure = "this program cannot cut, fade or level a chant";
                    } else if (auto shaped =
                                   shape(item.source, item.shape, Utf8FromPath(file->path()));
                               !shaped) {
                        failure = shaped.error();
                    } else {
                        shapedHow[i] = std::move(*shaped);
                    }
                } else if (RoadOf(source) == SourceRoad::Copy) {
                    CopyFileAtomically(source, file->path());
                } else if (auto decoded = decode(item.source, Utf8FromPath(file->path()));
                           !decoded) {
                    failure = decoded.error();
                } else {
                    converted[i] = HasWavName(item.source);
                }
                if (failure.empty()) {
                    staged[i] = std::move(file);
                }
            } catch (const std::exception& error) {
                failure = error.what();
            }
            reasons[i] = std::move(failure);
            const std::lock_guard lock(progress);
            const std::size_t ended = ++done;
            if (onProgress) {
                onProgress(ended, work.size());
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        const std::size_t count =
            std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(work.size(), 1));
        for (std::size_t t = 1; t < count; ++t) {
            threads.emplace_back(worker);
        }
        worker();
    }

    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (staged[i]) {
            ready.push_back(i);
            if (converted[i] != 0) {
                result.convertedWavs.push_back(work[i]->source);
            }
            if (work[i]->AsksForShaping()) {
                result.shaped.emplace_back(work[i]->chant, std::move(shapedHow[i]));
            }
        } else {
            result.skipped.push_back(SkippedSource{work[i]->source, reasons[i]});
        }
    }
    if (ready.empty()) {
        return result;
    }

    auto change = GameChange::Begin(game);
    if (!change) {
        return std::unexpected(std::move(change.error().message));
    }
    const std::string& list = change->list();
    std::set<std::string_view> listed;
    for (const ListLine& line : SplitListLines(list)) {
        listed.insert(line.text);
    }
    std::string updated = list;
    ChangeScope scope{.kind = ChangeKind::Batch,
                      .what = "batch of " + std::to_string(ready.size()) + " chants",
                      .putsBack = "the old chants",
                      .notKeptEnding = "; nothing was changed"};
    for (const std::size_t i : ready) {
        const BatchItem& item = *work[i];
        const fs::path target = PathFromUtf8(game.ChantFile(item.chant.kind, item.chant.id));
        (IsExistingFile(target) ? result.replaced : result.installed).push_back(item);
        scope.files.push_back(target);
        const std::string line = ChantLine(item.chant.kind, item.chant.id);
        if (!listed.contains(line)) {
            AppendChantLine(updated, line);
        }
    }
    std::optional<PreparedList> prepared;
    if (updated != list) {
        auto written = PreparedList::Prepare(change->lock(), game, updated);
        if (!written) {
            return std::unexpected(written.error() + "; nothing was changed");
        }
        prepared = std::move(*written);
        scope.list = ListChange::Replace;
        scope.listAfter = updated;
    }
    if (auto started = change->Start(scope); !started) {
        return std::unexpected(std::move(started.error().message));
    }
    const auto fail = [&](const std::string& why) {
        return std::unexpected(change->Fail(why, "; nothing was changed").message);
    };
    for (std::size_t k = 0; k < ready.size(); ++k) {
        try {
            RenameOver(staged[ready[k]]->path(), scope.files[k]);
            staged[ready[k]]->Placed();
        } catch (const FileSystemError& error) {
            return fail(error.what());
        }
    }
    if (prepared) {
        if (auto committed = prepared->Commit(list); !committed) {
            return fail(committed.error());
        }
    }
    auto finished = change->Commit(updated);
    if (!finished) {
        return std::unexpected(std::move(finished.error().message));
    }
    result.historyDropped = std::move(*finished);
    return result;
}

}  // namespace stadivox
