#include "win32/encoding_progress.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

#include "app/window_texts.h"
#include "audio/decode_to_wav.h"
#include "win32/message_loop.h"

namespace stadivox::win32 {

std::expected<void, std::string> EncodingProgress::Decode(HWND owner, const std::string& source,
                                                          const std::string& target) {
    running_ = true;
    quit_.reset();
    auto decoded = audio::DecodeToWav(source, target, [&](int percent) {
        if (window_.hwnd() == nullptr) {
            // Shown without taking the keyboard from the ID dialog.
            window_.Show(owner, kEncodingCaption);
        } else {
            if (const auto quit = ProcessPendingMessages(owner)) {
                quit_ = quit;
            }
            window_.SetPercent(percent);
        }
    });
    window_.Hide();
    running_ = false;
    if (quit_) {
        // The program was asked to end meanwhile: it ends now that the decoding is complete.
        ::PostQuitMessage(*quit_);
    }
    return decoded;
}

void EncodingProgress::RunAside(HWND owner, const std::function<void()>& work) {
    running_ = true;
    quit_.reset();
    window_.Show(owner, kEncodingCaption);
    // A marquee: the bar moves without telling how far the work has come.
    const HWND bar = window_.bar();
    ::SetWindowLongPtrW(bar, GWL_STYLE, ::GetWindowLongPtrW(bar, GWL_STYLE) | PBS_MARQUEE);
    ::SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
    quit_ = RunAsideServingMessages(owner, work);
    window_.Hide();
    running_ = false;
    if (quit_) {
        ::PostQuitMessage(*quit_);
    }
}

}  // namespace stadivox::win32
