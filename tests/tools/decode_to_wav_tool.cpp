// Decodes each SOURCE into TARGET with DecodeToWav, as the program installs an MP3 chant; the
// test run compares what the Windows and the Linux builds write.
//   decode_to_wav_tool SOURCE TARGET [SOURCE TARGET ...]
#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "audio/decode_to_wav.h"
#include "core/file_system.h"

namespace {

// UTF-8 paths: on Windows from the wide command line, not from the ANSI code page.
std::vector<std::string> Arguments(int argc, char* argv[]) {
    std::vector<std::string> arguments;
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) {
        arguments.push_back(stadivox::Utf8FromPath(stadivox::fs::path(wide[i])));
    }
    ::LocalFree(wide);
    static_cast<void>(argc);
    static_cast<void>(argv);
#else
    arguments.assign(argv + 1, argv + argc);
#endif
    return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = Arguments(argc, argv);
    if (arguments.empty() || arguments.size() % 2 != 0) {
        std::fputs("usage: decode_to_wav_tool SOURCE TARGET [SOURCE TARGET ...]\n", stderr);
        return 2;
    }
    int status = 0;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const auto decoded =
            stadivox::audio::DecodeToWav(arguments[i], arguments[i + 1], [](int) {});
        if (!decoded) {
            std::fprintf(stderr, "%s\n", decoded.error().c_str());
            status = 1;
        }
    }
    return status;
}
