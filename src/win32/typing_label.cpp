#include "win32/typing_label.h"

#include "win32/layout.h"
#include "win32/wide_text.h"
#include "win32/window_procedure.h"

namespace stadivox::win32 {
namespace {

constexpr UINT_PTR kStepTimer = 1;

}  // namespace

TypingLabel::TypingLabel(HWND parent, std::string caption, TypingAnimation::Random random)
    : label_(::CreateWindowExW(0, L"STATIC", Wide(caption).c_str(),
                               WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(kCreditLabelId), ::GetModuleHandleW(nullptr),
                               nullptr)),
      caption_(std::move(caption)),
      random_(std::move(random)) {
    Subclass(label_, this);
}

TypingLabel::~TypingLabel() {
    ::KillTimer(label_, kStepTimer);
    RemoveSubclass<TypingLabel>(label_);
}

void TypingLabel::Start() {
    if (animation_) {
        return;
    }
    animation_.emplace(caption_, random_);
    Show(animation_->Start());
}

void TypingLabel::Show(const TypingAnimation::Frame& frame) {
    SetWindowTextUtf8(label_, frame.text);
    running_ = frame.nextStepMs > 0;
    if (running_) {
        ::SetTimer(label_, kStepTimer, static_cast<UINT>(frame.nextStepMs), nullptr);
    } else {
        ::KillTimer(label_, kStepTimer);
    }
}

LRESULT TypingLabel::HandleControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kStepTimer && animation_) {
        Show(animation_->Step());
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace stadivox::win32
