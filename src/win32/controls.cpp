#include "win32/controls.h"

#include "win32/wide_text.h"

namespace stadivox::win32 {

HWND MakeControl(HWND parent, const wchar_t* windowClass, std::string_view text, DWORD style,
                 int id, DWORD exStyle) {
    return ::CreateWindowExW(
        exStyle, windowClass, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace stadivox::win32
