#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/typing_animation.h"

namespace stadivox::win32 {

// A static label that types its caption as TypingAnimation says, one step per tick of a timer of
// its own.
class TypingLabel {
public:
    TypingLabel(HWND parent, std::string caption, TypingAnimation::Random random);
    TypingLabel(const TypingLabel&) = delete;
    TypingLabel& operator=(const TypingLabel&) = delete;
    ~TypingLabel();

    HWND hwnd() const { return label_; }
    // Runs once: later calls do nothing.
    void Start();
    bool IsRunning() const { return running_; }

    LRESULT HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Show(const TypingAnimation::Frame& frame);

    HWND label_;
    std::string caption_;
    TypingAnimation::Random random_;
    std::optional<TypingAnimation> animation_;
    bool running_ = false;
};

}  // namespace stadivox::win32
