#pragma once

#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string_view>

#include "core/file_system.h"
#include "core/game_folder_lookup.h"

namespace stadivox::test {

// Creates the game's keys in the 32-bit view of HKEY_LOCAL_MACHINE and removes them again; none
// is left from an earlier test meanwhile.
class GameKeys {
public:
    GameKeys() { Remove(); }
    GameKeys(const GameKeys&) = delete;
    GameKeys& operator=(const GameKeys&) = delete;
    ~GameKeys() { Remove(); }

    // A key with the value "Path", or without one when `path` is null.
    void Add(std::string_view key, const wchar_t* path) const {
        HKEY handle = nullptr;
        const std::wstring name = PathFromUtf8(key).wstring();
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0,
                                    KEY_WRITE | KEY_WOW64_32KEY, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        if (path != nullptr) {
            ::RegSetValueExW(handle, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                             static_cast<DWORD>((std::wcslen(path) + 1) * sizeof(wchar_t)));
        }
        ::RegCloseKey(handle);
    }

private:
    static void Remove() {
        for (const std::string_view key : {kDemoKey, kFullGameKey}) {
            ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, PathFromUtf8(key).wstring().c_str(),
                              KEY_WOW64_32KEY, 0);
        }
    }
};

}  // namespace stadivox::test
#endif
