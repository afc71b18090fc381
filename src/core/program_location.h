#pragma once

#include <string_view>

#include "core/file_system.h"

namespace stadivox {

// The folder of the running executable, where its settings and language files lie. Never the
// current folder: browsing changes that, and a command may be run from anywhere.
fs::path ExecutableFolder();
// The running executable itself; empty when the system does not say.
fs::path ExecutablePath();

// Where settings.ini lies: beside the program, which keeps a copy unpacked anywhere portable.
// A program installed for all users (the Debian package, built with STADIVOX_USER_SETTINGS)
// cannot write its own folder: each user's settings go to their configuration folder instead.
fs::path SettingsFolder();

// The user's configuration folder for this program by the XDG rules: $XDG_CONFIG_HOME/stadivox
// when that is an absolute path, else $HOME/.config/stadivox. Empty when neither is usable.
fs::path UserConfigFolder(std::string_view xdgConfigHome, std::string_view home);

}  // namespace stadivox
