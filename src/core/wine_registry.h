#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_system.h"
#include "core/game_folder_lookup.h"

namespace stadivox {

// The game's registry keys as Wine keeps them for a game installed in a Wine prefix: the text
// file system.reg, which holds HKEY_LOCAL_MACHINE. A 64-bit prefix keeps the keys of 32-bit
// programs under Software\Wow6432Node, a 32-bit one under Software itself; both are looked at,
// in that order. "C:\..." values are mapped through the prefix's drive links to Unix paths.
class WinePrefixRegistry final : public GameRegistry {
public:
    explicit WinePrefixRegistry(fs::path prefix);
    // With the prefix's system.reg read already.
    WinePrefixRegistry(fs::path prefix, std::string_view systemReg);

    // $WINEPREFIX when set, as Wine itself does, else ~/.wine.
    static fs::path DefaultPrefix();

    std::optional<Key> Open(std::string_view key) const override;
    // The prefix's drive_c when it exists, else the root folder.
    std::string Fallback() const override;

    // The Unix path of a "X:\\..." value on one of the prefix's drives, never outside that
    // drive; empty for any other value (relative, on a drive the prefix lacks, holding a NUL).
    std::string ToUnixPath(std::string_view windowsPath) const;

private:
    void Read(std::string_view systemReg);

    fs::path prefix_;
    // Lower-case key path -> lower-case value name -> string value.
    std::map<std::string, std::map<std::string, std::string>> keys_;
};

// Undoes system.reg's escapes: \\, \", \n, \r, \t, \0 and \x with up to four hex digits.
std::string UnescapeRegistryText(std::string_view text);

}  // namespace stadivox
