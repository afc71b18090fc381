#pragma once

#include "core/file_system.h"

namespace stadivox {

// The folder of the running executable, where the settings and language files lie. Never the
// current folder: browsing changes that.
fs::path ProgramFolder();

}  // namespace stadivox
