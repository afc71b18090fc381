#include "core/match_sounds.h"

#include <cstring>
#include <vector>

#include "core/file_system.h"
#include "core/game_folder.h"
#include "core/match_sounds_text.h"

namespace stadivox {
namespace {

constexpr std::size_t kReadBlockSize = 1 << 16;

struct ListScan {
    bool holdsChantLine = false;
    std::string lastLine;
    bool endsWithLineEnd = false;
    bool empty = true;
};

// Reads the list line by line (CR LF or a lone LF) until a line equals `chantLine` byte for byte.
ListScan ScanList(const fs::path& path, std::string_view chantLine) {
    File file = File::Open(path, FileAccess::ReadSharedForReading);
    ListScan scan;
    std::string line;
    std::vector<char> block(kReadBlockSize);
    const auto finishLine = [&](bool endedByNewline) {
        if (endedByNewline && line.ends_with('\r')) {
            line.pop_back();
        }
        scan.holdsChantLine = line == chantLine;
        scan.lastLine.swap(line);
        line.clear();
    };
    while (const std::size_t count = file.Read(block.data(), block.size())) {
        scan.empty = false;
        const char* cursor = block.data();
        const char* const end = block.data() + count;
        while (cursor < end) {
            const auto* newline = static_cast<const char*>(
                std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
            if (newline == nullptr) {
                line.append(cursor, end);
                scan.endsWithLineEnd = false;
                break;
            }
            line.append(cursor, newline);
            finishLine(true);
            if (scan.holdsChantLine) {
                file.Close();
                return scan;
            }
            scan.endsWithLineEnd = true;
            cursor = newline + 1;
        }
    }
    if (!line.empty()) {
        // The last line has no line end of its own.
        finishLine(false);
    }
    file.Close();
    return scan;
}

}  // namespace

std::expected<bool, RegistrationFailure> RegisterChantLine(const GameFolder& game,
                                                           std::string_view chantLine) {
    if (!game.HasMatchSoundsList()) {
        return std::unexpected(RegistrationFailure{RegistrationFailure::Reason::MissingList, {}});
    }
    const fs::path listPath = PathFromUtf8(game.MatchSoundsList());
    try {
        const ListScan scan = ScanList(listPath, chantLine);
        if (scan.holdsChantLine) {
            return false;
        }

        const std::string addition =
            ChantLineAddition(ListEnd{scan.empty, scan.endsWithLineEnd, scan.lastLine}, chantLine);
        File list = File::Open(listPath, FileAccess::AppendSharedForReading);
        list.Write(addition);
        list.Close();
        return true;
    } catch (const FileSystemError& error) {
        return std::unexpected(
            RegistrationFailure{RegistrationFailure::Reason::FileSystem, error.what()});
    }
}

}  // namespace stadivox
