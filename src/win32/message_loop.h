#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace stadivox::win32 {

// Serves the thread's messages until WM_QUIT and returns its exit code. Keyboard navigation
// (Tab, the arrow keys in a group of switches) works in `window` as in a dialog.
int RunMessageLoop(HWND window);

// Handles every message already waiting for this thread, so the windows stay responsive during
// a long step; `dialog`, when given, keeps its keyboard navigation. A quit request met here is
// not lost: its exit code is returned, for the caller to post again once the step has ended.
std::optional<int> ProcessPendingMessages(HWND dialog);

// Runs `work` on a worker thread while this thread serves its messages, as
// ProcessPendingMessages does (`dialog` is read anew each round: the window may go meanwhile),
// and returns once the work has ended. The work returns its failures as values; anything thrown
// anyway ends on its thread. A quit request met meanwhile is returned, for the caller to post
// again once it is done.
std::optional<int> RunAsideServingMessages(const HWND& dialog, const std::function<void()>& work);

// The loop of a window shown modally: serves the thread's messages, with `window`'s keyboard
// navigation, while `showing` holds. A quit request ends it and is posted again for the
// program's own loop.
void RunModalLoop(HWND window, const bool& showing);

}  // namespace stadivox::win32
