#pragma once

#include <windows.h>

#include <optional>

namespace stadivox::win32 {

// Serves the thread's messages until WM_QUIT and returns its exit code. Keyboard navigation
// (Tab, the arrow keys in a group of switches) works in `window` as in a dialog.
int RunMessageLoop(HWND window);

// Handles every message already waiting for this thread, so the windows stay responsive during
// a long step; `dialog`, when given, keeps its keyboard navigation. A quit request met here is
// not lost: its exit code is returned, for the caller to post again once the step has ended.
std::optional<int> ProcessPendingMessages(HWND dialog);

// The loop of a window shown modally: serves the thread's messages, with `window`'s keyboard
// navigation, while `showing` holds. A quit request ends it and is posted again for the
// program's own loop.
void RunModalLoop(HWND window, const bool& showing);

}  // namespace stadivox::win32
