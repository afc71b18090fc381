#pragma once

#include <system_error>

namespace stadivox {

// Error codes of GetLastError with the system's own message texts (FormatMessageW), so an
// error shown to the user reads as Windows words it.
const std::error_category& WindowsErrorCategory();

}  // namespace stadivox
