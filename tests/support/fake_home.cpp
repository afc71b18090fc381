#include "fake_home.h"

#include <fstream>

#include "core/game_locations.h"

namespace stadivox::test {

fs::path FakeHome::Write(std::string_view relative, std::string_view bytes) const {
    const fs::path file = *this / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

#ifndef _WIN32
fs::path FakeHome::Prefix(std::string_view relative, const std::vector<Key>& keys) const {
    const fs::path prefix = *this / relative;
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    std::error_code exists;
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:", exists);
    std::string registry =
        "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    for (const Key& key : keys) {
        std::string windowsFolder = "C:";
        for (const char c : key.folder) {
            windowsFolder += c == '/' ? std::string("\\\\") : std::string(1, c);
        }
        registry += std::string("[Software\\\\") + (key.wow64 ? "Wow6432Node\\\\" : "") +
                    "Sports Interactive Ltd\\\\Installs\\\\" +
                    (key.edition == GameEdition::Demo ? "FM2009 Demo" : "Football Manager 2009") +
                    "] 1797322413\n#time=1d9\n\"Path\"=\"C:\\\\" + windowsFolder.substr(2) +
                    "\"\n\n";
        fs::create_directories(prefix / "drive_c" / PathFromUtf8(key.folder));
        if (key.data) {
            fs::create_directories(prefix / "drive_c" / PathFromUtf8(key.folder) / "data");
        }
    }
    std::ofstream(prefix / "system.reg", std::ios::binary) << registry;
    return prefix;
}
#endif

fs::path FakeHome::SteamApp(const fs::path& library, std::string_view id, std::string_view name,
                            std::string_view installDir, bool data) const {
    fs::create_directories(library / "steamapps");
    std::ofstream(library / "steamapps" / ("appmanifest_" + std::string(id) + ".acf"),
                  std::ios::binary)
        << "\"AppState\"\n{\n\t\"appid\"\t\t\"" << id
        << "\"\n\t\"Universe\"\t\t\"1\"\n\t\"name\"\t\t\"" << VdfQuoted(name)
        << "\"\n\t\"StateFlags\"\t\t\"4\"\n\t\"installdir\"\t\t\"" << VdfQuoted(installDir)
        << "\"\n}\n";
    const fs::path folder = library / "steamapps" / "common" / PathFromUtf8(installDir);
    fs::create_directories(data ? folder / "data" : folder);
    return folder;
}

void FakeHome::LibraryFolders(const fs::path& steam, const std::vector<fs::path>& libraries) const {
    fs::create_directories(steam / "steamapps");
    std::ofstream out(steam / "steamapps" / "libraryfolders.vdf", std::ios::binary);
    out << "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        out << "\t\"" << i << "\"\n\t{\n\t\t\"path\"\t\t\"" << VdfQuoted(Utf8FromPath(libraries[i]))
            << "\"\n\t\t\"label\"\t\t\"\"\n"
            << "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"0\"\n\t\t}\n\t}\n";
    }
    out << "}\n";
}

std::string VdfQuoted(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted;
}

}  // namespace stadivox::test
