#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace stadivox::test {

// Drives real windows with the messages that the system sends them for a user's input, on the
// test's own thread.

// Handles every message waiting for this thread; a quit request is left in the queue's stead.
void ProcessMessages();
// Processes messages for about `milliseconds`.
void Wait(int milliseconds);

std::string Text(HWND window);
void SetText(HWND window, std::string_view utf8);
bool IsChecked(HWND button);

// A click as the mouse makes it: button down and up at the centre of the window.
void Click(HWND window);
// A click on an item of a list box, and a double click (whose first click selects).
void ClickItem(HWND list, int index);
void DoubleClickItem(HWND list, int index);
void RightClickItem(HWND list, int index);
// The index of the item whose text is `utf8`, or -1.
int FindItem(HWND list, std::string_view utf8);
std::string ItemText(HWND list, int index);
int ItemCount(HWND list);

// Characters typed into a window, one WM_CHAR each.
void Type(HWND window, std::wstring_view characters);
// A key pressed and released, posted to the focused window as the keyboard does, so that the
// message loop that runs meanwhile sees it (dialog navigation, Enter, Escape).
void PostKey(HWND window, UINT virtualKey);

void SetClipboardText(std::wstring_view text);

// The visible dialog boxes (class #32770) of this thread: the system's message boxes, task
// dialogs and folder dialog.
std::vector<HWND> ShownDialogs();

// Runs `action` once `ready` holds, checked every few milliseconds by a thread timer: thread
// timers are served inside modal loops (a dialog's, a message box's, a decoding's), so the action
// can operate a window that runs its own loop. The timer goes with the object.
class WhenReady {
public:
    WhenReady(std::function<bool()> ready, std::function<void()> action);
    WhenReady(const WhenReady&) = delete;
    WhenReady& operator=(const WhenReady&) = delete;
    ~WhenReady();

    bool done() const { return done_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);

    std::function<bool()> ready_;
    std::function<void()> action_;
    UINT_PTR timer_;
    bool done_ = false;
};

}  // namespace stadivox::test
