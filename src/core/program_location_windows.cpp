#include <windows.h>

#include <vector>

#include "core/program_location.h"

namespace stadivox {

fs::path ExecutablePath() {
    // Long-path aware: grow the buffer until the whole path fits.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return fs::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

fs::path ExecutableFolder() {
    const fs::path executable = ExecutablePath();
    std::error_code error;
    return executable.empty() ? fs::current_path(error) : executable.parent_path();
}

}  // namespace stadivox
