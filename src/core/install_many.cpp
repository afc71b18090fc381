#include "core/install_many.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "core/chant_source.h"
#include "core/decoding_cores.h"
#include "core/file_system.h"
#include "core/game_change.h"
#include "core/match_sounds_list.h"
#include "core/match_sounds_text.h"
#include "core/text_encoding.h"

namespace stadivox {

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
