#include "win32/encoding_progress.h"

#include "audio/decode_to_wav.h"
#include "app/window_texts.h"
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

}  // namespace stadivox::win32
