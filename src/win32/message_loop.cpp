/*
 * Serves a thread's window messages in four situations: for the program's whole run, in one sweep
 * over what is waiting, while a worker thread is busy, and while a modal window shows. Messages
 * are offered to the given window's dialog keyboard handling first and are translated and
 * dispatched only when it declines them. Whichever loop takes WM_QUIT removes it from the queue,
 * so the inner ones hand it on, as a return value or by posting it again.
 */
#include "win32/message_loop.h"

#include <atomic>
#include <thread>

namespace stadivox::win32 {

int RunMessageLoop(HWND window) {
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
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

std::optional<int> RunAsideServingMessages(const HWND& dialog, const std::function<void()>& work) {
    std::optional<int> quit;
    std::atomic<bool> finished = false;
    // The jthread joins as the function returns, and `finished` is declared before it, so the flag
    // outlives the worker that sets it.
    const std::jthread worker([&] {
        try {
            work();
        } catch (...) {
            // Nothing may end the program from here.
        }
        finished = true;
    });
    // The end of the work posts no message; the 10 ms limit on the wait is what gets the flag
    // looked at again.
    while (!finished) {
        if (const auto asked = ProcessPendingMessages(dialog)) {
            quit = asked;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return quit;
}

void RunModalLoop(HWND window, const bool& showing) {
    MSG message{};
    // `showing` is a reference: a handler run by the dispatch below clears it, and the loop sees
    // that before fetching another message.
    while (showing) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // 0 is WM_QUIT; a failure gives -1 and ends the loop with nothing posted.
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
