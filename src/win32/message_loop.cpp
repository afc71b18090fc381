/*
 * Pumps the thread's messages until the program quits, until a condition holds, or while a modal
 * window shows. Waiting for a worker alternates between emptying the queue and sleeping on queue
 * and event together. The nested loops take WM_QUIT off the queue, so they return its exit code or
 * post it again for the outer loop.
 */
#include "win32/message_loop.h"

#include <variant>

#include "app/background_run.h"

namespace stadivox::win32 {

int RunMessageLoop(HWND window) {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // IsDialogMessageW dispatches what it handles itself, so dispatching such a message again
        // would deliver it twice.
        if (window != nullptr && ::IsWindow(window) && ::IsDialogMessageW(window, &message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

std::optional<int> ProcessPendingMessages(HWND dialog) {
    std::optional<int> quit;
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = static_cast<int>(message.wParam);
            continue;
        }
        if (dialog != nullptr && ::IsDialogMessageW(dialog, &message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return quit;
}

// Auto-reset and initially unset: a wait that the event ends also clears it, so the next round
// sleeps unless news came since.
WakeEvent::WakeEvent() : event_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WakeEvent::~WakeEvent() {
    ::CloseHandle(event_);
}

std::function<void()> WakeEvent::Setter() const {
    return [event = event_] { ::SetEvent(event); };
}

std::optional<int> ServeMessagesUntil(const HWND& dialog, const WakeEvent& news,
                                      const std::function<bool()>& finished,
                                      const std::function<void()>& onNews) {
    std::optional<int> quit;
    for (;;) {
        if (const auto asked = ProcessPendingMessages(dialog)) {
            // Assigned only when a quit was met, so a later round without one keeps the earlier
            // code.
            quit = asked;
        }
        if (onNews) {
            onNews();
        }
        if (finished()) {
            return quit;
        }
        // News set after the look at `finished` ends the wait, as does a message that came
        // after the queue was emptied.
        const HANDLE event = news.handle();
        ::MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

std::optional<int> RunAsideServingMessages(const HWND& dialog, const std::function<void()>& work) {
    // Declared before `run`, hence destroyed after it: the setter handed to the run holds the bare
    // event handle.
    const WakeEvent news;
    BackgroundRun<std::monostate> run(
        [&](const BackgroundRun<std::monostate>::Report&)
            -> std::expected<std::monostate, std::string> {
            work();
            return std::monostate{};
        },
        news.Setter());
    const auto quit = ServeMessagesUntil(dialog, news, [&] { return run.finished(); });
    run.TakeResult();
    return quit;
}

void RunModalLoop(HWND window, const bool& showing) {
    MSG message{};
    while (showing) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageW gives 0 for WM_QUIT and -1 for an error; only the quit carries an exit
            // code to post.
            if (got == 0) {
                ::PostQuitMessage(static_cast<int>(message.wParam));
            }
            return;
        }
        if (!::IsWindow(window) || !::IsDialogMessageW(window, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

}  // namespace stadivox::win32
