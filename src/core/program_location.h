#pragma once

#include "core/file_system.h"

namespace stadivox {

// The folder of the running executable, where its settings and language files lie. Never the
// current folder: browsing changes that, and a command may be run from anywhere.
fs::path ExecutableFolder();

}  // namespace stadivox
