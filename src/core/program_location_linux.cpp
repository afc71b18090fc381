#include "core/program_location.h"

namespace stadivox {

fs::path ExecutablePath() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable;
}

fs::path ExecutableFolder() {
    const fs::path executable = ExecutablePath();
    std::error_code error;
    return executable.empty() ? fs::current_path(error) : executable.parent_path();
}

}  // namespace stadivox
