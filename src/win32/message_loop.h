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

// An event that a worker thread sets to wake the thread waiting for it in ServeMessagesUntil.
class WakeEvent {
public:
    WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;
    ~WakeEvent();

    // What the worker calls with news; it may outlive no WakeEvent.
    std::function<void()> Setter() const;
    HANDLE handle() const { return event_; }

private:
    HANDLE event_;
};

// Serves this thread's messages, as ProcessPendingMessages does (`dialog` is read anew each
// round: the window may go meanwhile), until `finished` holds, sleeping between rounds until a
// message arrives or `news` is set; `onNews`, when given, is called after each round. A quit
// request met meanwhile is returned, for the caller to post again once it is done.
std::optional<int> ServeMessagesUntil(const HWND& dialog, const WakeEvent& news,
                                      const std::function<bool()>& finished,
                                      const std::function<void()>& onNews = {});

// Runs `work` on a worker thread (a BackgroundRun) while this thread serves its messages, and
// returns once the work has ended. The work returns its failures as values; anything thrown
// anyway ends on its thread. A quit request met meanwhile is returned, for the caller to post
// again once it is done.
std::optional<int> RunAsideServingMessages(const HWND& dialog, const std::function<void()>& work);

// The loop of a window shown modally: serves the thread's messages, with `window`'s keyboard
// navigation, while `showing` holds. A quit request ends it and is posted again for the
// program's own loop.
void RunModalLoop(HWND window, const bool& showing);

}  // namespace stadivox::win32
