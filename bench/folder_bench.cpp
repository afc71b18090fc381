// Reads a large folder into the real file list, as a move of the folder list does:
//   folder_bench [FILES]   (default 20000)
// Makes FILES audio files in a temporary folder and prints, as its last line,
// "read <n> files in <seconds> s".
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/file_system.h"
#include "gui/file_list.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;

    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "stadivox-folder-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) {
        std::ofstream(folder / ("chant " + std::to_string(i) + (i % 2 ? ".mp3" : ".WAV")));
    }

    stadivox::qt::FileList list;
    list.resize(393, 449);
    list.show();
    const auto start = std::chrono::steady_clock::now();
    list.ReadFolder(folder.string());
    QApplication::processEvents();  // the first paint of the new items
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("read %d files in %.3f s\n", list.count(), seconds.count());
    fs::remove_all(folder);
    return 0;
}
