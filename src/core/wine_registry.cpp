#include "core/wine_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "core/game_folder.h"
#include "core/game_locations.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

constexpr std::string_view kGameKeysPrefix = "sports interactive ltd\\installs\\";

// The key path of a "[...] timestamp" line, unescaped; empty for other lines.
std::optional<std::string> KeyOfLine(std::string_view line) {
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    // The key ends at the first "]" that is not escaped.
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == ']') {
            return UnescapeRegistryText(line.substr(1, i - 1));
        }
    }
    return std::nullopt;
}

// The name and string value of a `"Name"="value"` or `"Name"=str(2):"value"` line.
std::optional<std::pair<std::string, std::string>> StringValueOfLine(std::string_view line) {
    const auto quotedEnd = [](std::string_view text, std::size_t start) {
        for (std::size_t i = start; i < text.size(); ++i) {
            if (text[i] == '\\') {
                ++i;
            } else if (text[i] == '"') {
                return i;
            }
        }
        return std::string_view::npos;
    };
    if (line.empty() || line.front() != '"') {
        return std::nullopt;
    }
    const std::size_t nameEnd = quotedEnd(line, 1);
    if (nameEnd == std::string_view::npos || line.substr(nameEnd + 1, 1) != "=") {
        return std::nullopt;
    }
    std::string_view rest = line.substr(nameEnd + 2);
    if (rest.starts_with("str(2):")) {
        rest.remove_prefix(7);
    }
    if (rest.empty() || rest.front() != '"') {
        return std::nullopt;
    }
    const std::size_t valueEnd = quotedEnd(rest, 1);
    if (valueEnd == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{UnescapeRegistryText(line.substr(1, nameEnd - 1)),
                     UnescapeRegistryText(rest.substr(1, valueEnd - 1))};
}

}  // namespace

std::string UnescapeRegistryText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The text between escapes is taken whole: a registry holds thousands of keys, and the
        // search for the game reads every prefix's.
        const std::size_t escape = std::min(text.find('\\', i), text.size());
        out.append(text.substr(i, escape - i));
        i = escape;
        if (i == text.size()) {
            break;
        }
        if (i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case 'x': {
                unsigned code = 0;
                std::size_t digits = 0;
                while (digits < 4 && i + 1 < text.size() &&
                       std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                    const char digit = AsciiLower(text[++i]);
                    code = code * 16 +
                           static_cast<unsigned>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
                    ++digits;
                }
                AppendUtf8(out, static_cast<char32_t>(code));
                break;
            }
            default:
                out += next;
        }
    }
    return out;
}

WinePrefixRegistry::WinePrefixRegistry(fs::path prefix) : prefix_(std::move(prefix)) {
    std::string text;
    try {
        text = ReadFileBytes(prefix_ / "system.reg");
    } catch (const FileSystemError&) {
        return;
    }
    Read(text);
}

WinePrefixRegistry::WinePrefixRegistry(fs::path prefix, std::string_view systemReg)
    : prefix_(std::move(prefix)) {
    Read(systemReg);
}

void WinePrefixRegistry::Read(std::string_view text) {
    std::map<std::string, std::string>* current = nullptr;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (const auto key = KeyOfLine(line)) {
            const std::string lower = AsciiLower(*key);
            // Only the game's keys are kept: system.reg holds thousands of others.
            current = lower.find(kGameKeysPrefix) != std::string::npos ? &keys_[lower] : nullptr;
        } else if (current != nullptr) {
            if (auto value = StringValueOfLine(line)) {
                current->try_emplace(AsciiLower(value->first), std::move(value->second));
            }
        }
    }
}

fs::path WinePrefixRegistry::DefaultPrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        return PathFromUtf8(prefix);
    }
    const char* home = std::getenv("HOME");
    return PathFromUtf8(home != nullptr ? home : "/") / ".wine";
}

std::optional<GameRegistry::Key> WinePrefixRegistry::Open(std::string_view key) const {
    // system.reg holds HKEY_LOCAL_MACHINE: its keys are named without the hive, as `key` is.
    const std::string lower = AsciiLower(key);
    const std::string software = "software\\";
    if (!lower.starts_with(software)) {
        return std::nullopt;
    }
    const std::string wow64 = software + "wow6432node\\" + lower.substr(software.size());
    for (const std::string& candidate : {wow64, lower}) {
        const auto found = keys_.find(candidate);
        if (found == keys_.end()) {
            continue;
        }
        Key result;
        if (const auto path = found->second.find(AsciiLower(kPathValue));
            path != found->second.end()) {
            result.path = ToUnixPath(path->second);
        }
        return result;
    }
    return std::nullopt;
}

std::string WinePrefixRegistry::Fallback() const {
    const fs::path driveC = prefix_ / "drive_c";
    return IsExistingFolder(driveC) ? WithTrailingSeparator(Utf8FromPath(driveC)) : "/";
}

std::string WinePrefixRegistry::ToUnixPath(std::string_view windowsPath) const {
    // Only a path on one of the prefix's drives names a folder of the game here. A relative
    // path, a drive the prefix lacks or a NUL (which would cut the path short) names none: the
    // caller gets an empty text, as for a key without a path, and the user types the folder.
    if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(windowsPath[0])) ||
        windowsPath.find('\0') != std::string_view::npos) {
        return {};
    }
    const std::string drive = AsciiLower(windowsPath.substr(0, 2));
    std::error_code error;
    fs::path base = fs::canonical(prefix_ / "dosdevices" / drive, error);
    if (error) {
        if (drive != "c:") {
            return {};
        }
        base = prefix_ / "drive_c";
    }
    // The components as Windows resolves them: "." is dropped and ".." goes up, but never above
    // the drive's root, so that no value leads out of the drive.
    const std::string_view rest = windowsPath.substr(2);
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
        const std::string_view part = rest.substr(start, end - start);
        start = end + 1;
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    const bool trailing = rest.empty() || rest.ends_with('\\') || rest.ends_with('/');
    std::string unix = WithTrailingSeparator(Utf8FromPath(base));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        unix += parts[i];
        if (i + 1 < parts.size() || trailing) {
            unix += '/';
        }
    }
    return unix;
}

const GameRegistry& MachineGameRegistry() {
    static const WinePrefixRegistry registry(WinePrefixRegistry::DefaultPrefix());
    return registry;
}

}  // namespace stadivox
