// Reads a large game into the chant catalogue, as `stadivox-cli list` and the chants window do:
//   catalogue_bench [CHANTS]   (default 10000)
// Makes a match-sounds list of CHANTS chant lines and a sounds folder of CHANTS WAV files in a
// temporary folder and prints, as its last line, "read <n> chants in <seconds> s".
//   catalogue_bench --make FOLDER CHANTS
// only makes such a game in FOLDER, for the command line to be measured on, with one chant in
// a hundred missing its file and one in a hundred its line, so that repairs have work.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/chant_catalogue.h"
#include "core/file_system.h"

namespace {

// A mono 16-bit WAV of 8 kHz with a quarter of a second of silence.
std::string SmallWav() {
    std::string wav = "RIFF";
    const auto put = [&wav](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            wav += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(36 + 4000, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(8000, 4);
    put(16000, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(4000, 4);
    return wav + std::string(4000, '\0');
}

}  // namespace

int MakeGame(const std::filesystem::path& game, int chants) {
    namespace fs = std::filesystem;
    fs::create_directories(game / "data/sounds");
    fs::create_directories(game / "data/match events");
    std::string list = "SOUND_CROWD_GOAL, \"crowd_goal\", 0, 1, 2, 0\r\n";
    const std::string wav = SmallWav();
    for (int i = 0; i < chants; ++i) {
        const std::string id = std::to_string(100000 + i);
        if (i % 100 != 1) {
            list += "SOUND_PLAYER_CHANT, \"FM_pl_" + id + "\", 0, 1, 2, 0\r\n";
        }
        if (i % 100 != 2) {
            stadivox::WriteFileAtomically(game / "data/sounds" / ("fm_pl_" + id + ".wav"), wav);
        }
    }
    stadivox::WriteFileAtomically(game / "data/match events/match_sounds.cfg", list + "#\r\n");
    return 0;
}

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    if (argc == 4 && std::string(argv[1]) == "--make") {
        return MakeGame(argv[2], std::atoi(argv[3]));
    }
    const int chants = argc > 1 ? std::atoi(argv[1]) : 10000;
    const fs::path game = fs::temp_directory_path() / "stadivox-catalogue-bench";
    fs::remove_all(game);
    fs::create_directories(game / "data/sounds");
    fs::create_directories(game / "data/match events");
    std::string list = "SOUND_CROWD_GOAL, \"crowd_goal\", 0, 1, 2, 0\r\n";
    const std::string wav = SmallWav();
    for (int i = 0; i < chants; ++i) {
        const std::string id = std::to_string(100000 + i);
        list += "SOUND_PLAYER_CHANT, \"FM_pl_" + id + "\", 0, 1, 2, 0\r\n";
        stadivox::WriteFileAtomically(game / "data/sounds" / ("fm_pl_" + id + ".wav"), wav);
    }
    stadivox::WriteFileAtomically(game / "data/match events/match_sounds.cfg", list + "#\r\n");

    const auto start = std::chrono::steady_clock::now();
    const auto catalogue = stadivox::ReadCatalogue(stadivox::GameFolder(game.string()));
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    fs::remove_all(game);
    if (!catalogue) {
        std::fprintf(stderr, "catalogue_bench: %s\n", catalogue.error().c_str());
        return 1;
    }
    std::printf("read %zu chants in %.3f s\n", catalogue->chants.size(), seconds.count());
    return catalogue->Clean() ? 0 : 1;
}
