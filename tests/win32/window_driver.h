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
// One click of the right button on an item, down and up: what asks for its menu.
void RightClickItemOnce(HWND list, int index);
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

// The user's own input, through SendInput: it reaches whichever window the system gives it to
// (the active window's focused control), as a person's keys and clicks do, so focus faults show.
// Keys: digits, letters, and "\r" (Enter), " " (Space), "\t" (Tab), "\x1b" (Escape), "\u2193"
// and "\u2191" (the down and up arrows), "\u21bb" (F5), "\x7f" (Delete).
void PressKeys(std::wstring_view keys);
// Clicks with the left button at the centre of `window`, or at `point` in its client area.
void ClickWithMouse(HWND window);
void ClickWithMouse(HWND window, POINT point);
// Clicks and double-clicks an item of a list box with the mouse.
void ClickItemWithMouse(HWND list, int index);
void DoubleClickItemWithMouse(HWND list, int index);

// The visible dialog boxes (class #32770) of this thread: the system's message boxes, task
// dialogs and folder dialog.
std::vector<HWND> ShownDialogs();

// Runs steps one after another, each once its condition holds, checked every few milliseconds
// by a thread timer: thread timers are served inside modal loops (a dialog's, a message box's,
// a decoding's), so a step can operate a window that runs its own loop. The timer goes with the
// object.
class Script {
public:
    Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script();

    Script& When(std::function<bool()> ready, std::function<void()> action);
    // A step that runs as soon as the one before it has.
    Script& Then(std::function<void()> action);
    // A step that waits `milliseconds` after the one before it, for input to be handled.
    Script& After(int milliseconds, std::function<void()> action);
    // Handles messages until every step has run or `seconds` have passed; true when all ran.
    // With the program's main window, as its own loop does: dialog keys (Tab, Enter) included.
    bool Run(int seconds = 20, HWND mainWindow = nullptr);
    bool done() const { return next_ == steps_.size(); }

private:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> action;
    };
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    void RunReadySteps();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    unsigned long long lastStepAt_ = 0;
    unsigned long long deadline_ = 0;
    UINT_PTR timer_;
};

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
