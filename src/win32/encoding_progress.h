#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "win32/progress_window.h"

namespace stadivox::win32 {

// Decodes a file into a WAV file with the progress window shown: a small window centred on the
// desktop, titled "Encoding to waw...", a smooth bar from 0 to 100 and no way to cancel or close
// it. The windows handle their pending messages after every block, so they stay responsive and
// could ask for a second decoding meanwhile: IsRunning tells them not to.
class EncodingProgress {
public:
    EncodingProgress() = default;
    EncodingProgress(const EncodingProgress&) = delete;
    EncodingProgress& operator=(const EncodingProgress&) = delete;

    // `owner` is the window the progress window stays above; its keyboard navigation goes on.
    std::expected<void, std::string> Decode(HWND owner, const std::string& source,
                                            const std::string& target);

    // Runs `work` on a worker thread with the same window shown, its bar busy (the work tells
    // no progress), while the windows handle their messages; IsRunning holds meanwhile, as during
    // a decoding, and a quit request is kept for after the work. Anything `work` throws ends on
    // its thread.
    void RunAside(HWND owner, const std::function<void()>& work);

    bool IsRunning() const { return running_; }
    // The open window, or null between decodings.
    HWND window() const { return window_.hwnd(); }
    HWND bar() const { return window_.bar(); }

private:
    ProgressWindow window_;
    bool running_ = false;
    std::optional<int> quit_;
};

}  // namespace stadivox::win32
