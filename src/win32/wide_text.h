#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace stadivox::win32 {

// Texts are UTF-8 inside the program and UTF-16 at the system's wide calls.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

std::string WindowTextUtf8(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view utf8);

}  // namespace stadivox::win32
