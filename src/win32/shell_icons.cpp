#include "win32/shell_icons.h"

#include <shellapi.h>

namespace stadivox::win32 {
namespace {

constexpr UINT kSmallIndex = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;

int IconIndex(const std::wstring& path, DWORD attributes, UINT flags) {
    SHFILEINFOW info{};
    if (::SHGetFileInfoW(path.c_str(), attributes, &info, sizeof(info), flags) == 0) {
        return -1;
    }
    return info.iIcon;
}

}  // namespace

HIMAGELIST ShellIcons::imageList() const {
    SHFILEINFOW info{};
    // The system's own list: shared by every process, never destroyed by one.
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), kSmallIndex | SHGFI_USEFILEATTRIBUTES));
}

int ShellIcons::Drive(std::wstring_view root) const {
    return IconIndex(std::wstring(root), 0, kSmallIndex);
}

int ShellIcons::OpenFolder() const {
    return IconIndex(L"folder", FILE_ATTRIBUTE_DIRECTORY,
                     kSmallIndex | SHGFI_OPENICON | SHGFI_USEFILEATTRIBUTES);
}

int ShellIcons::File(std::wstring_view name) {
    const std::size_t dot = name.rfind(L'.');
    std::wstring type(dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot));
    for (wchar_t& c : type) {
        c = static_cast<wchar_t>(::towlower(c));
    }
    const auto known = fileIcons_.find(type);
    if (known != fileIcons_.end()) {
        return known->second;
    }
    const int icon =
        IconIndex(L"file" + type, FILE_ATTRIBUTE_NORMAL, kSmallIndex | SHGFI_USEFILEATTRIBUTES);
    fileIcons_.emplace(std::move(type), icon);
    return icon;
}

void ShellIcons::Draw(int icon, HDC dc, const RECT& box, int indent) const {
    if (icon < 0) {
        return;
    }
    int width = 0;
    int height = 0;
    const HIMAGELIST list = imageList();
    ::ImageList_GetIconSize(list, &width, &height);
    ::ImageList_Draw(list, icon, dc, box.left + indent,
                     box.top + (box.bottom - box.top - height) / 2, ILD_TRANSPARENT);
}

}  // namespace stadivox::win32
