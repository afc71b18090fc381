#include "win32/folder_dialog.h"

#include <shobjidl.h>

#include "win32/wide_text.h"

namespace stadivox::win32 {
namespace {

// Releases a COM interface when it goes.
template <class Interface>
class ComPointer {
public:
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    void** out() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace

std::optional<std::string> SystemFolderDialog::ChooseFolder(HWND owner, const std::string& start) {
    ComPointer<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, dialog.out()))) {
        return std::nullopt;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    ComPointer<IShellItem> startFolder;
    if (SUCCEEDED(::SHCreateItemFromParsingName(Wide(start).c_str(), nullptr, IID_IShellItem,
                                                startFolder.out()))) {
        dialog->SetFolder(startFolder.get());
    }
    if (dialog->Show(owner) != S_OK) {
        return std::nullopt;
    }
    ComPointer<IShellItem> chosen;
    if (FAILED(dialog->GetResult(reinterpret_cast<IShellItem**>(chosen.out())))) {
        return std::nullopt;
    }
    wchar_t* path = nullptr;
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return std::nullopt;
    }
    std::string folder = Utf8(path);
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace stadivox::win32
