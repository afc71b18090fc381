// Decodes one file to WAV with the real decoders and the real progress window, and reports the
// time:
//   encode_bench IN.mp3 OUT.wav
// The last line printed is "encoded <bytes> bytes in <seconds> s".
#include <QApplication>

#include <chrono>
#include <cstdio>

#include "core/file_system.h"
#include "gui/encoding_progress_dialog.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: encode_bench IN.mp3 OUT.wav\n");
        return 2;
    }
    stadivox::qt::EncodingProgress progress;
    const auto start = std::chrono::steady_clock::now();
    if (const auto decoded = progress.Decode(argv[1], argv[2]); !decoded) {
        std::fprintf(stderr, "encode_bench: %s\n", decoded.error().c_str());
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const auto bytes = std::filesystem::file_size(stadivox::PathFromUtf8(argv[2]));
    std::printf("encoded %llu bytes in %.3f s\n", static_cast<unsigned long long>(bytes),
                seconds.count());
    return 0;
}
