// The game's keys in the real registry: HKEY_LOCAL_MACHINE, read only, in the 32-bit view that
// the 32-bit game writes to. Not QSettings: it opens keys for writing, can create the key it was
// asked to read, and cannot tell a missing key from a missing value.
#include <windows.h>

#include <vector>

#include "core/file_system.h"
#include "core/game_folder_lookup.h"
#include "core/game_locations.h"

namespace stadivox {
namespace {

std::wstring Wide(std::string_view utf8) {
    return PathFromUtf8(utf8).wstring();
}

class WindowsGameRegistry final : public GameRegistry {
public:
    std::optional<Key> Open(std::string_view key) const override {
        HKEY handle = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, KEY_READ | KEY_WOW64_32KEY,
                            &handle) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        Key result;
        const std::wstring name = Wide(kPathValue);
        DWORD type = 0;
        DWORD size = 0;
        if (::RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size) ==
                ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ)) {
            std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
            DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
            if (::RegQueryValueExW(handle, name.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer.data()),
                                   &bytes) == ERROR_SUCCESS) {
                result.path = Utf8FromPath(fs::path(std::wstring(buffer.data())));
            }
        }
        ::RegCloseKey(handle);
        return result;
    }

    std::string Fallback() const override { return "c:\\"; }
};

}  // namespace

const GameRegistry& MachineGameRegistry() {
    static const WindowsGameRegistry registry;
    return registry;
}

}  // namespace stadivox
