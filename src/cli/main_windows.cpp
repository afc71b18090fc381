// The Windows entry point: the arguments arrive as UTF-16, so names outside the ANSI code page
// survive; the commands take them as UTF-8, as every text inside the program is.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console_stream_windows.h"
#include "core/file_system.h"

int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(stadivox::Utf8FromPath(stadivox::fs::path(argv[i])));
    }
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    pointers.push_back(nullptr);

    stadivox::cli::ConsoleStream out(STD_OUTPUT_HANDLE);
    stadivox::cli::ConsoleStream err(STD_ERROR_HANDLE);
    const int status = stadivox::cli::Run(argc, pointers.data(), out, err);
    out.flush();
    err.flush();
    return status;
}
