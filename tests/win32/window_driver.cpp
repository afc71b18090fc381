#include "window_driver.h"

#include <chrono>
#include <cwctype>
#include <initializer_list>
#include <map>
#include <vector>

#include "win32/message_loop.h"
#include "win32/wide_text.h"

namespace stadivox::test {
namespace {

using win32::Utf8;
using win32::Wide;

POINT ItemCentre(HWND list, int index) {
    ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    RECT item{};
    ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
    return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

LPARAM At(POINT point) {
    return MAKELPARAM(point.x, point.y);
}

std::map<UINT_PTR, WhenReady*>& Watchers() {
    static std::map<UINT_PTR, WhenReady*> watchers;
    return watchers;
}

std::map<UINT_PTR, Script*>& Scripts() {
    static std::map<UINT_PTR, Script*> scripts;
    return scripts;
}

void SendKey(WORD virtualKey) {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
}

WORD VirtualKeyOf(wchar_t key) {
    switch (key) {
        case L'\r':
            return VK_RETURN;
        case L' ':
            return VK_SPACE;
        case L'\t':
            return VK_TAB;
        case L'\x1b':
            return VK_ESCAPE;
        case L'\u2193':
            return VK_DOWN;
        case L'\x7f':
            return VK_DELETE;
        case L'\u2191':
            return VK_UP;
        case L'\u21bb':
            return VK_F5;
        default:
            // Digits and capital letters are their own virtual keys.
            return static_cast<WORD>(::towupper(key));
    }
}

void MouseAt(HWND window, POINT point, std::initializer_list<DWORD> buttons) {
    ::ClientToScreen(window, &point);
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    std::vector<INPUT> inputs;
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = ::MulDiv(point.x, 65535, width - 1);
    move.mi.dy = ::MulDiv(point.y, 65535, height - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(move);
    for (const DWORD button : buttons) {
        INPUT press{};
        press.type = INPUT_MOUSE;
        press.mi.dwFlags = button;
        inputs.push_back(press);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

POINT ClientCentre(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {client.right / 2, client.bottom / 2};
}

}  // namespace

void ProcessMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void Wait(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        ProcessMessages();
        ::Sleep(5);
    }
}

std::string Text(HWND window) {
    return win32::WindowTextUtf8(window);
}

void SetText(HWND window, std::string_view utf8) {
    win32::SetWindowTextUtf8(window, utf8);
}

bool IsChecked(HWND button) {
    return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Click(HWND window) {
    RECT client{};
    ::GetClientRect(window, &client);
    const POINT centre{client.right / 2, client.bottom / 2};
    ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(centre));
    ::SendMessageW(window, WM_LBUTTONUP, 0, At(centre));
}

void ClickItem(HWND list, int index) {
    const POINT centre = ItemCentre(list, index);
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, At(centre));
    ::SendMessageW(list, WM_LBUTTONUP, 0, At(centre));
}

void DoubleClickItem(HWND list, int index) {
    ClickItem(list, index);
    const POINT centre = ItemCentre(list, index);
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, At(centre));
    ::SendMessageW(list, WM_LBUTTONUP, 0, At(centre));
}

void RightClickItemOnce(HWND list, int index) {
    const POINT centre = ItemCentre(list, index);
    ::SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, At(centre));
    ::SendMessageW(list, WM_RBUTTONUP, 0, At(centre));
}

void RightClickItem(HWND list, int index) {
    const POINT centre = ItemCentre(list, index);
    ::SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, At(centre));
    ::SendMessageW(list, WM_RBUTTONUP, 0, At(centre));
    ::SendMessageW(list, WM_RBUTTONDBLCLK, MK_RBUTTON, At(centre));
    ::SendMessageW(list, WM_RBUTTONUP, 0, At(centre));
}

int ItemCount(HWND list) {
    return static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
}

std::string ItemText(HWND list, int index) {
    const auto length = ::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return {};
    }
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(buffer.data()));
    return Utf8(buffer.data());
}

int FindItem(HWND list, std::string_view utf8) {
    for (int i = 0; i < ItemCount(list); ++i) {
        if (ItemText(list, i) == utf8) {
            return i;
        }
    }
    return -1;
}

void Type(HWND window, std::wstring_view characters) {
    for (const wchar_t c : characters) {
        ::SendMessageW(window, WM_CHAR, c, 1);
    }
}

void PostKey(HWND window, UINT virtualKey) {
    const UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    ::PostMessageW(window, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(1 | (scan << 16)));
    ::PostMessageW(window, WM_KEYUP, virtualKey,
                   static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
}

void SetClipboardText(std::wstring_view text) {
    if (!::OpenClipboard(nullptr)) {
        return;
    }
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes); memory != nullptr) {
        auto* target = static_cast<wchar_t*>(::GlobalLock(memory));
        text.copy(target, text.size());
        target[text.size()] = L'\0';
        ::GlobalUnlock(memory);
        ::SetClipboardData(CF_UNICODETEXT, memory);
    }
    ::CloseClipboard();
}

void PressKeys(std::wstring_view keys) {
    for (const wchar_t key : keys) {
        SendKey(VirtualKeyOf(key));
    }
}

void ClickWithMouse(HWND window) {
    ClickWithMouse(window, ClientCentre(window));
}

void ClickWithMouse(HWND window, POINT point) {
    MouseAt(window, point, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void ClickItemWithMouse(HWND list, int index) {
    ClickWithMouse(list, ItemCentre(list, index));
}

void DoubleClickItemWithMouse(HWND list, int index) {
    MouseAt(list, ItemCentre(list, index),
            {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

Script::Script() : timer_(::SetTimer(nullptr, 0, 5, Tick)) {
    Scripts()[timer_] = this;
}

Script::~Script() {
    ::KillTimer(nullptr, timer_);
    Scripts().erase(timer_);
}

Script& Script::When(std::function<bool()> ready, std::function<void()> action) {
    steps_.push_back({std::move(ready), std::move(action)});
    return *this;
}

Script& Script::Then(std::function<void()> action) {
    return When([] { return true; }, std::move(action));
}

Script& Script::After(int milliseconds, std::function<void()> action) {
    return When(
        [this, milliseconds] {
            return ::GetTickCount64() >=
                   lastStepAt_ + static_cast<unsigned long long>(milliseconds);
        },
        std::move(action));
}

bool Script::Run(int seconds, HWND mainWindow) {
    deadline_ = ::GetTickCount64() + static_cast<unsigned long long>(seconds) * 1000;
    while (!done() && ::GetTickCount64() < deadline_) {
        if (const auto quit = win32::ProcessPendingMessages(mainWindow)) {
            ::PostQuitMessage(*quit);
            break;
        }
        ::Sleep(5);
    }
    return done();
}

void Script::RunReadySteps() {
    // A step that never becomes ready may leave a modal loop running, and this loop's Run
    // cannot end until it does: close what is shown, so the test fails instead of hanging.
    if (deadline_ != 0 && ::GetTickCount64() >= deadline_) {
        for (const HWND dialog : ShownDialogs()) {
            ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
        return;
    }
    // The index moves on first: a step may run a modal loop, inside which the next steps run.
    while (next_ < steps_.size() && steps_[next_].ready()) {
        const std::function<void()> action = steps_[next_].action;
        ++next_;
        lastStepAt_ = ::GetTickCount64();
        action();
    }
}

void CALLBACK Script::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    if (const auto found = Scripts().find(id); found != Scripts().end()) {
        found->second->RunReadySteps();
    }
}

WhenReady::WhenReady(std::function<bool()> ready, std::function<void()> action)
    : ready_(std::move(ready)),
      action_(std::move(action)),
      timer_(::SetTimer(nullptr, 0, 5, Tick)) {
    Watchers()[timer_] = this;
}

WhenReady::~WhenReady() {
    ::KillTimer(nullptr, timer_);
    Watchers().erase(timer_);
}

void CALLBACK WhenReady::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = Watchers().find(id);
    if (found == Watchers().end()) {
        return;
    }
    WhenReady* watcher = found->second;
    // Set first: the action may run loops of its own, in which this timer ticks again.
    if (watcher->done_ || !watcher->ready_()) {
        return;
    }
    watcher->done_ = true;
    watcher->action_();
}

std::vector<HWND> ShownDialogs() {
    std::vector<HWND> found;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            if (std::wstring(name) == L"#32770" && ::IsWindowVisible(window)) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace stadivox::test
