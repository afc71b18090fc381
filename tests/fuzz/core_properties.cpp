#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/language_texts.h"
#include "core/chant.h"
#include "core/chant_catalogue.h"
#include "core/game_folder.h"
#include "core/ini_file.h"
#include "core/install_many.h"
#include "core/match_sounds.h"
#include "core/match_sounds_text.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/wav_facts.h"
#include "game_finding_properties.h"
#include "properties.h"

#ifndef _WIN32
#include "core/game_folder_lookup.h"
#include "core/wine_registry.h"
#endif

namespace stadivox::fuzz {
namespace {

// A short, printable account of some bytes for a failure message.
std::string Shown(std::string_view bytes) {
    constexpr std::size_t kShown = 80;
    std::string out = "\"";
    for (const char c : bytes.substr(0, kShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    out += bytes.size() > kShown ? "\"..." : "\"";
    return out;
}

std::string ReadOrEmpty(const fs::path& file) {
    try {
        return ReadFileBytes(file);
    } catch (const FileSystemError&) {
        return {};
    }
}

std::string Joined(const std::vector<ListLine>& lines) {
    std::string bytes;
    for (const ListLine& line : lines) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

// --- INI files, modelled independently of IniFile from the rules in the design notes -------

constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::size_t CharacterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// What a reader makes of the text after "=": blanks trimmed, one matching pair of outer quotes
// removed, cut to the value limit.
std::string ValueAsRead(std::string_view raw) {
    std::string_view value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::string out;
    std::size_t characters = 0;
    for (const char c : value) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && ++characters > IniFile::kMaxValueCharacters) {
            break;
        }
        out += c;
    }
    return out;
}

struct KeyLineAt {
    std::size_t line;
    std::string_view rawValue;
};

// The lines a reader uses for `keys` in the first section named `section`: the header's index
// and, for each key, the first line that names it.
struct SectionModel {
    std::optional<std::size_t> header;
    std::vector<std::optional<KeyLineAt>> keys;
};

SectionModel ModelSection(const std::vector<ListLine>& lines, std::string_view section,
                          std::span<const std::string_view> keys) {
    SectionModel model;
    model.keys.resize(keys.size());
    const auto headerName = [](std::string_view text) -> std::optional<std::string_view> {
        const std::string_view trimmed = TrimBlanks(text);
        if (trimmed.empty() || trimmed.front() != '[') {
            return std::nullopt;
        }
        const std::string_view inner = trimmed.substr(1);
        return TrimBlanks(inner.substr(0, inner.find(']')));
    };
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const auto name = headerName(lines[i].text);
        if (name && EqualsIgnoringAsciiCase(*name, section)) {
            model.header = i;
            break;
        }
    }
    if (!model.header) {
        return model;
    }
    for (++i; i < lines.size() && !headerName(lines[i].text); ++i) {
        const std::string_view trimmed = TrimBlanks(lines[i].text);
        const std::size_t equals = trimmed.find('=');
        if (trimmed.empty() || trimmed.front() == ';' || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = TrimBlanks(trimmed.substr(0, equals));
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (!model.keys[k] && EqualsIgnoringAsciiCase(key, keys[k])) {
                model.keys[k] = KeyLineAt{i, trimmed.substr(equals + 1)};
            }
        }
    }
    return model;
}

// --- settings.ini -------------------------------------------------------------------------

constexpr std::array<std::string_view, 6> kSettingsKeys = {
    Settings::kSavedFolderKey, Settings::kGameFolderKey, Settings::kPlayOnClickKey,
    Settings::kEnglishKey,     Settings::kRussianKey,    Settings::kLoudnessKey};
// The loudness key is the save's only while the loudness is on or the file held it already.
constexpr std::size_t kLoudnessKeyIndex = 5;

std::array<std::string, 6> SettingsTexts(const Settings& settings) {
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    return {settings.savedFolder,   settings.gameFolder,    flag(settings.playOnClick),
            flag(settings.english), flag(settings.russian), LoudnessSettingText(settings.loudness)};
}

// The lines of a file as the program reads them, and the same lines in the file's own bytes.
struct ReadLines {
    DecodedText decoded;
    std::string body;  // the bytes without a BOM
    std::vector<ListLine> text;
    std::vector<ListLine> bytes;
};

ReadLines Lines(std::string_view file) {
    ReadLines lines{DecodeText(file), std::string(file), {}, {}};
    if (lines.decoded.encoding == TextEncoding::Utf8WithBom) {
        lines.body.erase(0, 3);
    }
    lines.text = SplitListLines(lines.decoded.utf8);
    lines.bytes = SplitListLines(lines.body);
    return lines;
}

// Saving `saved` turned `before` into `after`: every line that the save does not own (the first
// [Settings] section's header when the save had to add it, and the first line of each of its
// five keys, and of the loudness key when the file held it or the loudness is on) is kept, in
// order, as the same text; as the same bytes too while the file stays in its encoding. Only a last
// line without a line end may gain a CR LF, when a line follows it now. The five lines hold exactly
// the values saved.
std::string CheckKeptLines(std::string_view before, std::string_view after, const Settings& saved) {
    const ReadLines in = Lines(before);
    const ReadLines out = Lines(after);
    const SectionModel inModel = ModelSection(in.text, kSettingsSection, kSettingsKeys);
    const SectionModel outModel = ModelSection(out.text, kSettingsSection, kSettingsKeys);
    if (!outModel.header) {
        return "the saved file has no [Settings] section";
    }
    std::set<std::size_t> owned;
    std::set<std::size_t> written;
    if (!inModel.header) {
        written.insert(*outModel.header);
    }
    const auto texts = SettingsTexts(saved);
    for (std::size_t k = 0; k < kSettingsKeys.size(); ++k) {
        if (k == kLoudnessKeyIndex && !inModel.keys[k] &&
            saved.loudness.mode == LoudnessMode::Off) {
            if (outModel.keys[k]) {
                return "the loudness key was added while the loudness is off";
            }
            continue;
        }
        if (inModel.keys[k]) {
            owned.insert(inModel.keys[k]->line);
        }
        if (!outModel.keys[k]) {
            return "the saved file lacks the key " + std::string(kSettingsKeys[k]);
        }
        const std::size_t line = outModel.keys[k]->line;
        written.insert(line);
        const std::string expected = std::string(kSettingsKeys[k]) + "=" + texts[k];
        // A value that holds a CR or LF is no longer one line of the file (see CheckSave).
        const bool oneLine = texts[k].find_first_of("\r\n") == std::string::npos;
        if (oneLine && out.text[line].text != expected) {
            return "the line of " + std::string(kSettingsKeys[k]) + " is " +
                   Shown(out.text[line].text) + ", not " + Shown(expected);
        }
    }
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < in.text.size(); ++i) {
        if (!owned.contains(i)) {
            kept.push_back(i);
        }
    }
    std::vector<std::size_t> keptAfter;
    for (std::size_t i = 0; i < out.text.size(); ++i) {
        if (!written.contains(i)) {
            keptAfter.push_back(i);
        }
    }
    if (kept.size() != keptAfter.size()) {
        return std::to_string(kept.size()) + " lines not owned by the save became " +
               std::to_string(keptAfter.size());
    }
    const bool sameEncoding = in.decoded.encoding == out.decoded.encoding;
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const ListLine& was = in.text[kept[n]];
        const ListLine& is = out.text[keptAfter[n]];
        const std::string where = "line " + std::to_string(kept[n] + 1) + " ";
        if (was.text != is.text) {
            return where + Shown(was.text) + " now reads " + Shown(is.text);
        }
        const bool lastGainedLineEnd =
            kept[n] + 1 == in.text.size() && was.ending.empty() && is.ending == "\r\n";
        if (was.ending != is.ending && !lastGainedLineEnd) {
            return where + "changed its line end";
        }
        if (sameEncoding && in.bytes[kept[n]].text != out.bytes[keptAfter[n]].text) {
            return where + "kept its text but not its bytes";
        }
    }
    return {};
}

std::string CheckSave(const fs::path& file, const Settings& saved) {
    const std::string before = ReadOrEmpty(file);
    SaveSettings(file, saved);
    const std::string after = ReadOrEmpty(file);
    if (auto broken = CheckKeptLines(before, after, saved); !broken.empty()) {
        return broken;
    }
    const auto again = LoadSettings(file);
    if (!again) {
        return "the saved file reads as no settings";
    }
    // A value is read back as the reading rules make of it. One that holds a CR or LF is no
    // longer one line of the file, as for the profile functions; folder names never hold them.
    const auto oneLine = [](const std::string& value) {
        return value.find_first_of("\r\n") == std::string::npos;
    };
    const auto readBack = [&](const std::string& value, const std::string& read) {
        return !oneLine(value) || read == ValueAsRead(value);
    };
    if (!readBack(saved.savedFolder, again->savedFolder) ||
        !readBack(saved.gameFolder, again->gameFolder)) {
        return "the folders read back as " + Shown(again->savedFolder) + " and " +
               Shown(again->gameFolder) + ", saved as " + Shown(saved.savedFolder) + " and " +
               Shown(saved.gameFolder);
    }
    if (again->playOnClick != saved.playOnClick || again->english != saved.english ||
        again->russian != saved.russian) {
        return "a flag did not read back";
    }
    if (again->loudness != saved.loudness) {
        return "the loudness read back as " + Shown(LoudnessSettingText(again->loudness)) +
               ", saved as " + Shown(LoudnessSettingText(saved.loudness));
    }
    SaveSettings(file, saved);
    if (!oneLine(saved.savedFolder) || !oneLine(saved.gameFolder)) {
        return {};  // saved twice, such a value's line can differ
    }
    if (ReadOrEmpty(file) != after) {
        return "saving the same settings again changed the file";
    }
    return {};
}

std::string SettingsProperty(const fs::path& scratch, std::string_view input) {
    const fs::path file = scratch / "settings.ini";
    WriteFileAtomically(file, input);
    const auto loaded = LoadSettings(file);
    if (!loaded) {
        return "an existing settings.ini gave no settings";
    }
    for (const std::string* value : {&loaded->savedFolder, &loaded->gameFolder}) {
        if (!IsValidUtf8(*value) || CharacterCount(*value) > IniFile::kMaxValueCharacters) {
            return "a value read is no UTF-8 text within the limit: " + Shown(*value);
        }
    }
    // The state a session leaves: the values come from the file itself, so that the fuzzer
    // chooses them; then values that a legacy code page cannot hold.
    Settings changed = *loaded;
    std::swap(changed.savedFolder, changed.gameFolder);
    changed.playOnClick = !changed.playOnClick;
    changed.english = !changed.english;
    changed.russian = !changed.russian;
    // Off becomes a number and any other loudness off, so that both roads of the key are taken.
    changed.loudness = changed.loudness.mode == LoudnessMode::Off
                           ? LoudnessSetting{LoudnessMode::Lufs, -14.5}
                           : LoudnessSetting{};
    if (auto broken = CheckSave(file, changed); !broken.empty()) {
        return broken;
    }
    changed.savedFolder = "/home/игрок/Песни ♫";
    changed.gameFolder += "/日本";
    return CheckSave(file, changed);
}

// --- language files ---------------------------------------------------------------------

std::string LanguageProperty(const fs::path& scratch, std::string_view input) {
    const fs::path file = scratch / "english.lng";
    WriteFileAtomically(file, input);
    const LanguageTexts texts = LoadLanguageTexts(file);

    std::vector<std::string_view> keys;
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        keys.push_back(KeyName(static_cast<TextKey>(i)));
    }
    const std::set<std::string, std::less<>> distinct(keys.begin(), keys.end());
    if (distinct.size() != kTextKeyCount) {
        return "the language keys are not " + std::to_string(kTextKeyCount) + " distinct names";
    }
    const DecodedText decoded = DecodeText(input);
    const SectionModel model = ModelSection(SplitListLines(decoded.utf8), kLanguageSection, keys);
    for (std::size_t i = 0; i < kTextKeyCount; ++i) {
        const auto key = static_cast<TextKey>(i);
        const std::string& text = texts[key];
        if (!IsValidUtf8(text) || CharacterCount(text) > IniFile::kMaxValueCharacters) {
            return std::string(keys[i]) + " is no UTF-8 text within the limit";
        }
        const std::string expected = model.keys[i] ? ValueAsRead(model.keys[i]->rawValue)
                                                   : std::string(LanguageTexts::Default(key));
        if (text != expected) {
            return std::string(keys[i]) + " reads " + Shown(text) + ", not " + Shown(expected);
        }
    }
    return {};
}

// --- the match-sounds list and its registration -----------------------------------------

GameFolder MakeGame(const fs::path& root, std::string_view list) {
    fs::create_directories(root / "data" / "match events");
    WriteFileAtomically(root / "data" / "match events" / "match_sounds.cfg", list);
    return GameFolder(Utf8FromPath(root));
}

// Registers each line on a list and compares the file with the in-memory rule.
std::string CheckRegistrations(const GameFolder& game, std::string_view list) {
    std::vector<std::string> chantLines = {ChantLine(ChantKind::Player, "7")};
    for (const ListLine& line : SplitListLines(list)) {
        if (chantLines.size() == 4) {
            break;
        }
        if (const auto chant = ParseChantLine(line.text)) {
            chantLines.push_back(ChantLine(chant->kind, chant->id));
        }
    }
    const fs::path file = PathFromUtf8(game.MatchSoundsList());
    // A list that is no 8-bit text with CR LF or LF line ends is refused, never appended to.
    if (ListFormatProblem(list)) {
        const auto added = RegisterChantLine(game, chantLines.front());
        if (added || ReadOrEmpty(file) != list) {
            return "a list that " + std::string(*ListFormatProblem(list)) +
                   " was registered into or changed";
        }
        return {};
    }
    for (const std::string& chantLine : chantLines) {
        const std::string before = ReadOrEmpty(file);
        const auto added = RegisterChantLine(game, chantLine);
        const std::string after = ReadOrEmpty(file);
        const auto lines = SplitListLines(before);
        const bool present = std::any_of(lines.begin(), lines.end(), [&](const ListLine& line) {
            return line.text == chantLine;
        });
        std::string expected = before;
        if (!present) {
            AppendChantLine(expected, chantLine);
        }
        if (!added) {
            return "registering " + chantLine + " failed: " + added.error().message;
        }
        if (*added == present) {
            return "registering " + chantLine +
                   (present ? " appended a present line"
                            : " appended nothing to a list without it");
        }
        if (after != expected) {
            return "registering " + chantLine + " left " +
                   Shown(after.substr(before.size() > 40 ? before.size() - 40 : 0)) +
                   " where the in-memory rule gives " +
                   Shown(expected.substr(before.size() > 40 ? before.size() - 40 : 0));
        }
    }
    return {};
}

std::string MatchSoundsProperty(const fs::path& scratch, std::string_view input) {
    const fs::path root = scratch / "game";
    if (auto broken = CheckRegistrations(MakeGame(root, input), input); !broken.empty()) {
        return broken;
    }
    // The list is read in blocks of 64 KiB: the same list behind a line that puts a block's
    // end at the offset the first byte chooses, within the first 256 bytes.
    const std::size_t pivot = input.empty() ? 0
                                            : static_cast<unsigned char>(input.front()) %
                                                  (std::min<std::size_t>(input.size(), 255) + 1);
    const std::string shifted = std::string((1U << 16) - pivot, 'x') + std::string(input);
    if (auto broken = CheckRegistrations(MakeGame(root, shifted), shifted); !broken.empty()) {
        return "behind a 64 KiB line: " + broken;
    }
    return {};
}

// --- the Wine registry ------------------------------------------------------------------

#ifndef _WIN32
// A prefix with two drives inside it, a drive whose link leads nowhere, and no drive for the
// whole file system (Wine's usual z:), so that a path outside the drives can be told.
fs::path MakePrefix(const fs::path& scratch) {
    const fs::path prefix = scratch / "prefix";
    if (!fs::exists(prefix / "dosdevices")) {
        fs::create_directories(prefix / "drive_c" / "Games");
        fs::create_directories(prefix / "drive_d");
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
        fs::create_directory_symlink("../drive_d", prefix / "dosdevices" / "d:");
        fs::create_directory_symlink("../no drive", prefix / "dosdevices" / "e:");
    }
    return prefix;
}

std::string CheckInsideDrives(const fs::path& prefix, const std::string& path) {
    if (path.empty()) {
        return {};  // no folder: the user types one
    }
    if (path.find('\0') != std::string::npos) {
        return "a path with a NUL character: " + Shown(path);
    }
    const fs::path normal = PathFromUtf8(path).lexically_normal();
    for (const char* drive : {"drive_c", "drive_d"}) {
        const fs::path root = fs::canonical(prefix / drive);
        const fs::path relative = normal.lexically_relative(root);
        if (normal.is_absolute() && !relative.empty() && *relative.begin() != "..") {
            return {};
        }
    }
    return "a path outside the prefix's drives: " + Shown(path);
}

std::string WineRegistryProperty(const fs::path& scratch, std::string_view input) {
    const fs::path prefix = MakePrefix(scratch);
    WriteFileAtomically(prefix / "system.reg", input);
    const WinePrefixRegistry registry(prefix);
    std::vector<std::string> paths = {FindGameFolder(registry), registry.Fallback()};
    for (const std::string_view key : {kDemoKey, kFullGameKey}) {
        if (const auto opened = registry.Open(key); opened && opened->path) {
            paths.push_back(*opened->path);
        }
    }
    // The input's first line taken as a value of its own, escapes undone.
    paths.push_back(registry.ToUnixPath(UnescapeRegistryText(input.substr(0, input.find('\n')))));
    for (const std::string& path : paths) {
        if (auto broken = CheckInsideDrives(prefix, path); !broken.empty()) {
            return broken;
        }
    }
    return {};
}
#endif

// --- the catalogue ----------------------------------------------------------------------

// The chant a sounds folder file is for, as the catalogue documents it: fm_pl_<ID>.wav or
// fm_tm_<ID>.wav in any letter case, the ID digits only.
std::optional<ChantRef> ChantOfFile(std::string_view name) {
    const std::string lower = AsciiLower(name);
    for (const auto& [prefix, kind] :
         {std::pair{"fm_pl_", ChantKind::Player}, std::pair{"fm_tm_", ChantKind::Team}}) {
        if (lower.starts_with(prefix) && lower.ends_with(".wav") && lower.size() > 10) {
            const std::string id = lower.substr(6, lower.size() - 10);
            if (std::all_of(id.begin(), id.end(), IsIdCharacter)) {
                return ChantRef{kind, id};
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.push_back(Utf8FromPath(it->path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CheckCatalogue(const Catalogue& catalogue, std::string_view list,
                           const std::vector<std::string>& files) {
    for (std::size_t i = 1; i < catalogue.chants.size(); ++i) {
        if (!ChantOrderLess(catalogue.chants[i - 1].chant, catalogue.chants[i].chant)) {
            return "the chants are not in order, each once";
        }
    }
    const auto find = [&](const ChantRef& chant) -> const CatalogueChant* {
        for (const CatalogueChant& entry : catalogue.chants) {
            if (entry.chant == chant) {
                return &entry;
            }
        }
        return nullptr;
    };
    std::size_t lines = 0;
    std::size_t number = 0;
    for (const ListLine& line : SplitListLines(list)) {
        ++number;
        if (const auto chant = ParseChantLine(line.text)) {
            ++lines;
            const CatalogueChant* entry = find(*chant);
            if (entry == nullptr ||
                std::find(entry->lines.begin(), entry->lines.end(), number) == entry->lines.end()) {
                return "line " + std::to_string(number) + " is missing from its chant";
            }
        }
    }
    std::size_t chantFiles = 0;
    for (const std::string& name : files) {
        if (const auto chant = ChantOfFile(name)) {
            ++chantFiles;
            const CatalogueChant* entry = find(*chant);
            if (entry == nullptr ||
                std::none_of(entry->files.begin(), entry->files.end(),
                             [&](const ChantFile& file) { return file.name == name; })) {
                return "the file " + Shown(name) + " is missing from its chant";
            }
        }
    }
    std::size_t listedLines = 0;
    std::size_t listedFiles = 0;
    for (const CatalogueChant& entry : catalogue.chants) {
        listedLines += entry.lines.size();
        listedFiles += entry.files.size();
        if (!std::is_sorted(entry.lines.begin(), entry.lines.end())) {
            return "a chant's lines are out of order";
        }
        const auto has = [&](Finding finding) {
            return std::find(entry.findings.begin(), entry.findings.end(), finding) !=
                   entry.findings.end();
        };
        const bool otherName =
            std::any_of(entry.files.begin(), entry.files.end(), [&](const auto& f) {
                return f.name != ChantFileName(entry.chant.kind, entry.chant.id);
            });
        const bool unplayable =
            std::any_of(entry.files.begin(), entry.files.end(),
                        [](const auto& f) { return !f.wav || !f.wav->GameCanPlay(); });
        if (has(Finding::FileWithoutLine) != entry.lines.empty() ||
            has(Finding::LineWithoutFile) != entry.files.empty() ||
            has(Finding::LineTwice) != (entry.lines.size() > 1) ||
            has(Finding::NameCase) != otherName || has(Finding::NotPlayable) != unplayable) {
            return "the findings of " + std::string(KindName(entry.chant.kind)) + " " +
                   entry.chant.id + " do not match its lines and files";
        }
    }
    if (listedLines != lines || listedFiles != chantFiles) {
        return "the catalogue holds lines or files that name no chant";
    }
    return {};
}

// A PCM WAV file the game plays: 8 kHz, mono, 16 bits, one sample.
constexpr std::string_view kSmallWav{
    "RIFF\x26\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0"
    "data\x02\0\0\0\0\0",
    46};

// A WAV file the game cannot play: 24 bits a sample.
constexpr std::string_view kUnplayableWav{
    "RIFF\x27\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\xc0\x5d\0\0\x03\0\x18\0"
    "data\x03\0\0\0\0\0\0",
    47};

// Input: the names of the sounds folder's files separated by "/", a NUL, then the list; without
// a NUL the whole input is the list. A name whose length is a multiple of three holds a WAV file
// the game cannot play, every other name one it plays.
std::string CatalogueProperty(const fs::path& scratch, std::string_view input) {
    const std::size_t nul = input.find('\0');
    const std::string_view names =
        nul == std::string_view::npos ? std::string_view() : input.substr(0, nul);
    const std::string_view list = nul == std::string_view::npos ? input : input.substr(nul + 1);
    const fs::path root = scratch / "catalogue";
    fs::remove_all(root);
    const GameFolder game = MakeGame(root, list);
    const fs::path sounds = PathFromUtf8(game.SoundsFolder());
    fs::create_directories(sounds);
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = std::min(names.find('/', start), names.size());
        const std::string_view name = names.substr(start, end - start);
        start = end + 1;
        if (!name.empty() && name != "." && name != ".." && name.size() <= 64) {
            try {
                WriteFileAtomically(sounds / PathFromUtf8(name),
                                    name.size() % 3 == 0 ? kUnplayableWav : kSmallWav);
            } catch (const std::system_error&) {
                // A name the file system refuses, or on Windows one that is no UTF-8 text, is
                // no file of the game.
            }
        }
    }
    const std::vector<std::string> files = NamesIn(sounds);
    const fs::path listFile = PathFromUtf8(game.MatchSoundsList());

    const auto catalogue = ReadCatalogue(game);
    // A list that is no 8-bit text with CR LF or LF line ends is refused by every command.
    if (ListFormatProblem(list)) {
        if (catalogue || RemoveChant(game, ChantRef{ChantKind::Player, "7"}) ||
            RepairChants(game, true) || ReadOrEmpty(listFile) != list || NamesIn(sounds) != files) {
            return "a list that " + std::string(*ListFormatProblem(list)) + " was read or changed";
        }
        return {};
    }
    if (!catalogue) {
        return "the catalogue did not read: " + catalogue.error();
    }
    if (auto broken = CheckCatalogue(*catalogue, list, files); !broken.empty()) {
        return broken;
    }

    // Removing one chant, or one the game does not have.
    const std::size_t pick = list.size() % (catalogue->chants.size() + 1);
    const bool known = pick < catalogue->chants.size();
    const ChantRef chant =
        known ? catalogue->chants[pick].chant : ChantRef{ChantKind::Team, "99999999999"};
    const auto removed = RemoveChant(game, chant);
    const std::string afterRemove = ReadOrEmpty(listFile);
    if (!known) {
        if (removed || afterRemove != list || NamesIn(sounds) != files) {
            return "removing a chant the game lacks changed something";
        }
    } else {
        if (!removed) {
            return "removing a chant failed: " + removed.error();
        }
        std::vector<ListLine> kept;
        for (const ListLine& line : SplitListLines(list)) {
            if (ParseChantLine(line.text) != chant) {
                kept.push_back(line);
            }
        }
        if (afterRemove != Joined(kept)) {
            return "removing a chant did not keep every other line as it was";
        }
        if (removed->linesRemoved != SplitListLines(list).size() - kept.size()) {
            return "removing a chant counted its lines wrong";
        }
        if (removed->linesRemoved > 0 &&
            ReadOrEmpty(PathFromUtf8(game.MatchSoundsList() + ".bak")) != list) {
            return "the backup is not the list as it was";
        }
        for (const std::string& name : files) {
            if (fs::exists(sounds / PathFromUtf8(name)) == (ChantOfFile(name) == chant)) {
                return "removing a chant left its file or took another: " + Shown(name);
            }
        }
    }

    // Repair, with or without dropping the lines of missing files.
    const bool dropMissing = (input.size() / 2) % 2 == 1;
    const auto before = ReadCatalogue(game);
    if (!before) {
        return "the catalogue did not read after removing";
    }
    const auto repaired = RepairChants(game, dropMissing);
    if (!repaired) {
        return "repairing failed: " + repaired.error();
    }
    const std::string afterRepair = ReadOrEmpty(listFile);
    // Kept: every line but, when asked, those of chants without a file. Added after them: a line
    // for each chant whose only fault is that it has none, by the rule of an install; a chant
    // without a line that has more wrong with it (a file the game cannot play, a name in other
    // letters) is named as not registered instead, with its findings.
    std::string expected;
    for (const ListLine& line : SplitListLines(afterRemove)) {
        const auto named = ParseChantLine(line.text);
        const bool missing =
            named &&
            std::any_of(before->chants.begin(), before->chants.end(), [&](const auto& entry) {
                return entry.chant == *named && entry.files.empty();
            });
        if (!(dropMissing && missing)) {
            expected += line.text;
            expected += line.ending;
        }
    }
    std::size_t registered = 0;
    std::vector<const CatalogueChant*> notRegistered;
    for (const CatalogueChant& entry : before->chants) {
        if (!entry.lines.empty()) {
            continue;
        }
        if (entry.findings == std::vector<Finding>{Finding::FileWithoutLine}) {
            AppendChantLine(expected, ChantLine(entry.chant.kind, entry.chant.id));
            ++registered;
        } else {
            notRegistered.push_back(&entry);
        }
    }
    if (afterRepair != expected) {
        return "repairing left " + Shown(afterRepair) + " where the lines kept and added give " +
               Shown(expected);
    }
    if (repaired->linesAdded != registered) {
        return "repairing added " + std::to_string(repaired->linesAdded) + " lines for " +
               std::to_string(registered) + " chants that lack only their line";
    }
    if (repaired->notRegistered.size() != notRegistered.size() ||
        !std::equal(notRegistered.begin(), notRegistered.end(), repaired->notRegistered.begin(),
                    [](const CatalogueChant* want, const CatalogueChant& got) {
                        return want->chant == got.chant && want->findings == got.findings;
                    })) {
        return "repairing named " + std::to_string(repaired->notRegistered.size()) +
               " chants as not registered, not the " + std::to_string(notRegistered.size()) +
               " without a line that have more wrong with them";
    }
    const auto after = ReadCatalogue(game);
    if (!after) {
        return "the catalogue did not read after repairing";
    }
    if (auto broken = CheckCatalogue(*after, afterRepair, NamesIn(sounds)); !broken.empty()) {
        return "after repairing: " + broken;
    }
    for (const CatalogueChant& entry : after->chants) {
        const bool named =
            std::any_of(notRegistered.begin(), notRegistered.end(),
                        [&](const auto* left) { return left->chant == entry.chant; });
        if ((entry.lines.empty() && !named) || (dropMissing && entry.files.empty())) {
            return "after repairing, " + std::string(KindName(entry.chant.kind)) + " " +
                   entry.chant.id + " still lacks a line or a file";
        }
    }
    return {};
}

// --- the install-many list file ---------------------------------------------------------

// Input: the list file. Beside it lies one file, named "a<TAB>b" (not on Windows), which a path
// holding a tab may name.
std::string InstallManyProperty(const fs::path& scratch, std::string_view input) {
    const fs::path folder = scratch / "squad";
    fs::create_directories(folder);
    constexpr std::string_view kTabbedName = "a\tb";
    try {
        WriteFileAtomically(folder / PathFromUtf8(kTabbedName), "");
    } catch (const FileSystemError&) {
        // Windows allows no tab in a name: there, no such file.
    }
    const fs::path file = folder / "squad.txt";
    WriteFileAtomically(file, input);
    const auto plan = PlanFromListFile(file);
    if (!plan) {
        return "the list file did not read: " + plan.error();
    }
    // A byte-order mark belongs to no line.
    std::string_view lines = input;
    if (lines.starts_with("\xEF\xBB\xBF")) {
        lines.remove_prefix(3);
    }
    std::size_t item = 0;
    std::size_t skip = 0;
    std::size_t number = 0;
    for (const ListLine& line : SplitListLines(lines)) {
        ++number;
        std::string_view text = line.text;
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        // Lines of blanks and comments are passed over without a word.
        if (TrimBlanks(text).empty() || text.starts_with('#')) {
            continue;
        }
        const std::string where = "line " + std::to_string(number);
        if (skip < plan->skipped.size() && plan->skipped[skip].source == where) {
            ++skip;
            continue;
        }
        if (item == plan->items.size()) {
            return where + " became neither an item nor a skip";
        }
        const BatchItem& got = plan->items[item++];
        const std::size_t tab = text.find('\t');
        const std::size_t secondTab =
            tab == std::string_view::npos ? tab : text.find('\t', tab + 1);
        if (secondTab == std::string_view::npos) {
            return where + " is no kind<TAB>ID<TAB>path line but became an item";
        }
        const std::string_view id = text.substr(tab + 1, secondTab - tab - 1);
        // The path ends at the next tab, unless the whole rest names a file that is there; the
        // at most five columns after it are blank, or they ask for what the item does.
        std::string_view path = text.substr(secondTab + 1);
        std::size_t columns = 0;
        if (!IsExistingFile(folder / PathFromUtf8(path))) {
            const std::size_t pathEnd = std::min(path.find('\t'), path.size());
            columns = static_cast<std::size_t>(
                std::count(path.begin() + static_cast<std::ptrdiff_t>(pathEnd), path.end(), '\t'));
            path = path.substr(0, pathEnd);
        }
        if (got.chant.id.empty() || !IsAcceptableIdText(got.chant.id) || got.chant.id != id ||
            KindFromName(AsciiLower(text.substr(0, tab))) != got.chant.kind ||
            got.source != Utf8FromPath(folder / PathFromUtf8(path))) {
            return where + " became an item that is not what it says";
        }
        if (columns > 5) {
            return where + " has " + std::to_string(columns) +
                   " columns after its path but became an item";
        }
        if (columns == 0 && got.AsksForShaping()) {
            return where + " asks for nothing but became an item that is shaped";
        }
    }
    if (item != plan->items.size() || skip != plan->skipped.size()) {
        return "the plan holds items or skips that no line gave";
    }
    return {};
}

// --- WAV header facts -------------------------------------------------------------------

bool SameFacts(const WavFacts& a, const WavFacts& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.bitsPerSample == b.bitsPerSample && a.dataBytes == b.dataBytes;
}

std::string WavFactsProperty(const fs::path& scratch, std::string_view input) {
    const std::uint64_t size = input.size();
    const auto facts = ParseWavFacts(input, size);
    // The smallest header before the data: RIFF, a 16-byte "fmt " chunk and the data chunk's.
    constexpr std::uint64_t kSmallestHeader = 44;
    if (facts && facts->dataBytes + kSmallestHeader > size) {
        return "data of " + std::to_string(facts->dataBytes) + " bytes in a file of " +
               std::to_string(size);
    }
    if (facts && (!std::isfinite(facts->Seconds()) || facts->Seconds() < 0)) {
        return "a length in seconds that is no number";
    }
    for (const std::uint64_t claimed : {size / 2, size + 123456789}) {
        if (const auto other = ParseWavFacts(input, claimed); other && other->dataBytes > claimed) {
            return "data of " + std::to_string(other->dataBytes) +
                   " bytes in a file said to hold " + std::to_string(claimed);
        }
    }
    // Read from a file in two steps, the header agrees with the whole file's.
    const fs::path file = scratch / "chant.wav";
    WriteFileAtomically(file, input);
    const auto read = ReadWavFacts(file);
    constexpr std::uint64_t kLongestHead = 1 << 16;
    if (read ? !facts || !SameFacts(*read, *facts) : facts && size <= kLongestHead) {
        return "the header read from the file differs from the whole file's";
    }
    return {};
}

constexpr Property kProperties[] = {
    {"settings", SettingsProperty},
    {"language", LanguageProperty},
    {"match-sounds", MatchSoundsProperty},
#ifndef _WIN32
    {"wine-registry", WineRegistryProperty},
#endif
    {"catalogue", CatalogueProperty},
    {"install-many", InstallManyProperty},
    {"wav-facts", WavFactsProperty},
    {"vdf", VdfProperty},
#ifndef _WIN32
    {"lutris", LutrisProperty},
    {"heroic", HeroicProperty},
#endif
};

}  // namespace

std::span<const Property> CoreProperties() {
    return kProperties;
}

}  // namespace stadivox::fuzz
