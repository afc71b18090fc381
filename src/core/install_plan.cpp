#include "core/install_plan.h"

#include <algorithm>
#include <array>

#include "core/chant_source.h"
#include "core/file_system.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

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

}  // namespace stadivox
