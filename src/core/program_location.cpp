#include "core/program_location.h"

#include <cstdlib>

namespace stadivox {
namespace {

#ifdef STADIVOX_USER_SETTINGS
std::string_view Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}
#endif

}  // namespace

fs::path UserConfigFolder(std::string_view xdgConfigHome, std::string_view home) {
    // The XDG rules ignore a relative value: it would move with the current folder.
    if (!xdgConfigHome.empty() && fs::path(xdgConfigHome).is_absolute()) {
        return fs::path(xdgConfigHome) / "stadivox";
    }
    if (!home.empty() && fs::path(home).is_absolute()) {
        return fs::path(home) / ".config" / "stadivox";
    }
    return {};
}

fs::path SettingsFolder() {
#ifdef STADIVOX_USER_SETTINGS
    if (fs::path folder = UserConfigFolder(Variable("XDG_CONFIG_HOME"), Variable("HOME"));
        !folder.empty()) {
        return folder;
    }
#endif
    return ExecutableFolder();
}

}  // namespace stadivox
