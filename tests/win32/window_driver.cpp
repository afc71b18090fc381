#include "window_driver.h"

#include <chrono>
#include <map>
#include <vector>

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
