#pragma once

#include <windows.h>

#include <string_view>

namespace stadivox::win32 {

// A visible child control of `parent` with its text and its ID; the window's layout places it.
HWND MakeControl(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                 int id, DWORD exStyle = 0);

}  // namespace stadivox::win32
