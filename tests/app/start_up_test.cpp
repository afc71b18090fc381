/*
 * Checks what the program reads when it starts and what it writes when it ends, with a
 * settings.ini in a temporary folder. ReadStartUpState takes that folder and a GameRegistry, and
 * two small registries written here decide what the machine knows. On the way out Settings go to
 * SaveEndState, in one test through EndStateToSave, which also needs the state read at the start.
 * SaveEndState answers nothing on success and a Message on failure.
 */
#include "app/start_up.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.h"
#include "core/program_location.h"
#include "temp_folder.h"
#include "unprivileged.h"

namespace stadivox {
namespace {

// A machine whose registry knows the game at one folder, or not at all.
class OneKeyRegistry final : public GameRegistry {
public:
    explicit OneKeyRegistry(std::optional<std::string> path) : path_(std::move(path)) {}
    // Answers to kFullGameKey alone, so a row that expects the registry's folder also proves that
    // this key was asked for. Without a path even that key is missing, and the reader has to go on
    // to Fallback.
    std::optional<Key> Open(std::string_view key) const override {
        if (!path_ || key != kFullGameKey) {
            return std::nullopt;
        }
        return Key{path_};
    }
    std::string Fallback() const override { return "fallback"; }

private:
    std::optional<std::string> path_;
};

struct StartUpCase {
    const char* name;
    std::optional<std::string> settings;  // the file's body; none: no file
    std::optional<std::string> registryPath;
    std::string gameFolder;
    bool english;
    bool russian;
    // Not a copy of russian: English alone gives false, while both switches on or both off give
    // true.
    bool russianTexts;
};

// GoogleTest finds this by argument-dependent lookup and shows the name where it would otherwise
// dump the bytes of the case.
void PrintTo(const StartUpCase& c, std::ostream* out) {
    *out << c.name;
}

class StartUpTest : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpTest, SettingsFirstThenTheRegistryThenTheLanguage) {
    const StartUpCase& c = GetParam();
    test::TempFolder program;
    if (c.settings) {
        program.Write("settings.ini", "[Settings]\r\n" + *c.settings);
    }
    const StartUpState state = ReadStartUpState(program.path(), OneKeyRegistry(c.registryPath));
    EXPECT_EQ(state.gameFolder, c.gameFolder);
    EXPECT_EQ(state.english, c.english);
    EXPECT_EQ(state.russian, c.russian);
    EXPECT_EQ(state.UsesRussianTexts(), c.russianTexts);
    // The switches are one group: only one stays checked, Russian when both are set.
    EXPECT_EQ(state.EnglishStaysChecked(), c.english && !c.russian);
    EXPECT_FALSE(state.EnglishStaysChecked() && state.russian);
    // The file's presence decides this, not its keys: the rows write no DefaultDir line, yet a
    // saved folder is expected as soon as there is a file.
    EXPECT_EQ(state.savedFolder.has_value(), c.settings.has_value());
}

// Rows without language keys expect English on and Russian off, with or without a file. An empty
// FMPath counts as no folder and leads to the registry, but a missing one reads as a text, so the
// registry's C:\FM goes unused in MissingKeyKeepsItsText.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpTest,
    testing::Values(
        StartUpCase{"NoFileAsksTheRegistry", std::nullopt, "C:\\FM", "C:\\FM", true, false, false},
        StartUpCase{"NoFileNoKeyFallsBack", std::nullopt, std::nullopt, "fallback", true, false,
                    false},
        StartUpCase{"SavedFolderWins", "FMPath=/games/fm\r\n", "C:\\FM", "/games/fm", true, false,
                    false},
        StartUpCase{"EmptySavedFolderAsksTheRegistry", "FMPath=\r\n", "C:\\FM", "C:\\FM", true,
                    false, false},
        // A file without the key gives the key's missing-value text, which is no empty text.
        StartUpCase{"MissingKeyKeepsItsText", "English=1\r\n", "C:\\FM", "Not found FM Patch", true,
                    false, false},
        StartUpCase{"Russian", "English=0\r\nRussian=1\r\n", std::nullopt, "Not found FM Patch",
                    false, true, true},
        StartUpCase{"BothLanguagesGiveRussianTexts", "English=1\r\nRussian=1\r\n", std::nullopt,
                    "Not found FM Patch", true, true, true},
        StartUpCase{"NeitherLanguageGivesRussianTexts", "English=0\r\nRussian=0\r\n", std::nullopt,
                    "Not found FM Patch", false, false, true}),
    test::CaseName());

TEST(EndState, IsSavedAndReadBack) {
    test::TempFolder program;
    Settings end;
    end.savedFolder = "/music";
    end.gameFolder = "/games/Игры";
    end.playOnClick = false;
    EXPECT_EQ(SaveEndState(program.path(), end), std::nullopt);
    // With no key in this registry the start would show "fallback" if the saved game folder were
    // lost.
    const StartUpState state = ReadStartUpState(program.path(), OneKeyRegistry(std::nullopt));
    EXPECT_EQ(state.savedFolder, "/music");
    EXPECT_EQ(state.gameFolder, "/games/Игры");
    EXPECT_FALSE(state.playOnClick);
}

// A registry that finds a game where players keep it when its keys are missing, or none.
class SearchingRegistry final : public GameRegistry {
public:
    explicit SearchingRegistry(std::optional<std::string> found) : found_(std::move(found)) {}
    std::optional<Key> Open(std::string_view) const override { return std::nullopt; }
    std::string Fallback() const override { return found_.value_or("c:\\"); }
    std::string LastResort() const override { return "c:\\"; }

private:
    std::optional<std::string> found_;
};

// The folder the program falls back to when it finds no game is shown, but saved only when the
// user made it theirs: otherwise the next start asks the keys and the launchers again.
TEST(EndState, TheLastResortIsNotSavedAsIfChosen) {
    const struct {
        const char* name;
        std::optional<std::string> settings;   // the file's body; none: no file
        std::optional<std::string> found;      // the game found where players keep it
        std::string endFolder;                 // the game folder field at the end
        std::optional<std::string> savedLine;  // the FMPath line saved; none: no such line
    } cases[] = {
        {"NothingFoundNothingTyped", std::nullopt, std::nullopt, "c:\\", std::nullopt},
        {"NothingFoundAFolderTyped", std::nullopt, std::nullopt, "d:\\FM", "FMPath=d:\\FM"},
        {"AGameFound", std::nullopt, "e:\\Games\\FM", "e:\\Games\\FM", "FMPath=e:\\Games\\FM"},
        {"AnEmptySavedFolderStaysAsItWas", "FMPath=\r\n", std::nullopt, "c:\\", "FMPath="},
    };
    for (const auto& c : cases) {
        test::TempFolder program;
        if (c.settings) {
            program.Write("settings.ini", "[Settings]\r\n" + *c.settings);
        }
        // Has to come before the save: it must see the file as the last run left it, and
        // EndStateToSave needs it to tell a last resort merely shown from a folder typed in.
        const StartUpState start = ReadStartUpState(program.path(), SearchingRegistry(c.found));
        Settings end;
        end.savedFolder = "/music";
        end.gameFolder = c.endFolder;
        EXPECT_EQ(SaveEndState(program.path(), EndStateToSave(end, start)), std::nullopt);
        const std::string saved = test::ReadBytes(program / "settings.ini");
        if (c.savedLine) {
            // The line end belongs to the search: FMPath= followed by it matches an empty value,
            // but not FMPath=c:\.
            EXPECT_NE(saved.find(*c.savedLine + "\r\n"), std::string::npos) << c.name << saved;
        } else {
            EXPECT_EQ(saved.find("FMPath"), std::string::npos) << c.name << saved;
        }
        // Leaving out the game folder must not cost the other values; savedFolder is stored under
        // DefaultDir.
        EXPECT_NE(saved.find("DefaultDir=/music"), std::string::npos) << c.name << saved;
    }
}

TEST(EndState, AUserConfigurationFolderIsMadeOnFirstSave) {
    test::TempFolder home;
    const fs::path folder = home / ".config" / "stadivox";
    EXPECT_EQ(SaveEndState(folder, Settings{}), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(folder / "settings.ini"));
}

#ifndef _WIN32
// Linux's rule: a Windows program keeps its settings beside it.
TEST(UserConfigFolder, FollowsTheXdgRules) {
    // An absolute xdgConfigHome wins. An empty or relative one counts as unset and gives .config
    // under home, and if home is not absolute either, the result is an empty path.
    const struct {
        std::string_view xdgConfigHome, home;
        fs::path expected;
    } cases[] = {
        {"/home/ann/.cfg", "/home/ann", "/home/ann/.cfg/stadivox"},
        {"", "/home/ann", "/home/ann/.config/stadivox"},
        {"relative/cfg", "/home/ann", "/home/ann/.config/stadivox"},
        {"", "", ""},
        {"", "relative", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserConfigFolder(c.xdgConfigHome, c.home), c.expected)
            << c.xdgConfigHome << " | " << c.home;
    }
}

TEST(EndState, UnwritableFileGivesTheBoxUnderTheProgramsTitle) {
    test::TempFolder program;
    // Others may list and enter the folder but not create a file in it, while the owner keeps full
    // rights.
    fs::permissions(program.path(),
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    std::optional<Message> failure;
    {
        // Root is not held back by permission bits, so the save runs under this guard, and the
        // braces end it before the results are checked.
        test::ActAsUnprivilegedUser nobody;
        failure = SaveEndState(program.path(), Settings{});
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(
        *failure,
        (Message{std::nullopt, "Unable to write to " + Utf8FromPath(program / "settings.ini") + ".",
                 MessageIcon::Error, MessageModality::TaskModal, "Stadivox"}));
}
#endif

TEST(StartUp, NoSoundOutputShowsTheBuiltInTextApplicationModal) {
    const Message message = NoSoundOutputMessage();
    EXPECT_EQ(message.key, TextKey::NoSoundOutput);
    EXPECT_EQ(message.text, "Не удалось инициализировать подсистему звука");
    EXPECT_EQ(message.icon, MessageIcon::Error);
    EXPECT_EQ(message.modality, MessageModality::ApplicationModal);
    EXPECT_TRUE(message.caption.empty());
}

}  // namespace
}  // namespace stadivox
