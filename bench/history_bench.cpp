// The history's reading and undoing on a full history, as `history` and `undo` meet it:
//   history_bench [CHANGES] [CHANT_KB]   (default 100 changes of 1024 KB chants)
// Makes a game in a temporary folder, installs CHANGES chants there (every third one
// replacing an earlier chant), then prints how long listing the history takes, and the
// latest, mean and slowest of the undos that take every change back.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/change_history.h"
#include "core/chant_install.h"
#include "core/file_system.h"

namespace {

using namespace stadivox;

// A PCM WAV the game plays (22.05 kHz, mono, 16 bits) of `bytes` sample bytes.
std::string Wav(std::size_t bytes, char fill) {
    std::string wav = "RIFF";
    const auto put = [&wav](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            wav += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(static_cast<std::uint32_t>(36 + bytes), 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(22050, 4);
    put(44100, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(static_cast<std::uint32_t>(bytes), 4);
    return wav + std::string(bytes, fill);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    const int changes = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::size_t chantBytes =
        static_cast<std::size_t>(argc > 2 ? std::atoi(argv[2]) : 1024) * 1024;
    const fs::path root = fs::temp_directory_path() / "stadivox-history-bench";
    fs::remove_all(root);
    fs::create_directories(root / "game/data/sounds");
    fs::create_directories(root / "game/data/match events");
    fs::create_directories(root / "sources");
    WriteFileAtomically(root / "game/data/match events/match_sounds.cfg",
                        "SOUND_CROWD_GOAL, \"crowd_goal\", 0, 1, 2, 0\r\n#\r\n");
    const GameFolder game(Utf8FromPath(root / "game"));
    const ChantDecoder none = [](const std::string&,
                                 const std::string&) -> std::expected<void, std::string> {
        return std::unexpected("not decoded here");
    };
    for (int i = 0; i < changes; ++i) {
        const fs::path source = root / "sources" / ("chant" + std::to_string(i) + ".wav");
        WriteFileAtomically(source, Wav(chantBytes, static_cast<char>('a' + i % 26)));
        const std::string id = std::to_string(i % 3 == 2 ? i - 2 : i);
        const auto installed =
            InstallChant(InstallRequest{Utf8FromPath(source), game, id, ChantKind::Player}, none);
        if (!installed) {
            std::fprintf(stderr, "install %d failed: %s\n", i, installed.error().detail.c_str());
            return 1;
        }
    }

    auto start = std::chrono::steady_clock::now();
    const auto listed = ListChanges(game);
    const double listing = SecondsSince(start);
    if (!listed) {
        return 1;
    }
    double latest = 0;
    double slowest = 0;
    double total = 0;
    for (std::size_t undo = 0; undo < listed->size(); ++undo) {
        start = std::chrono::steady_clock::now();
        const auto undone = UndoLatestChange(game);
        const double seconds = SecondsSince(start);
        if (!undone) {
            std::fprintf(stderr, "undo failed: %s\n", undone.error().c_str());
            return 1;
        }
        latest = undo == 0 ? seconds : latest;
        slowest = std::max(slowest, seconds);
        total += seconds;
    }
    std::printf(
        "history of %zu changes (%zu KB chants): listed in %.4f s; undo: latest %.4f s, "
        "mean %.4f s, slowest %.4f s\n",
        listed->size(), chantBytes / 1024, listing, latest,
        total / static_cast<double>(listed->size()), slowest);
    fs::remove_all(root);
    return 0;
}
