#pragma once

#include <string_view>

#include "install_views.h"

namespace stadivox {

// Makes sure the game's match-sounds list holds `chantLine`: searches it line by line and
// appends the line when it is missing. A missing list is reported with the ErrorFile text and
// closes the ID dialog; the call then returns normally. Failures of the file system while the
// list is read or appended to are thrown as FileSystemError.
void AddMatchSound(std::string_view chantLine, const InstallContext& context);

}  // namespace stadivox
