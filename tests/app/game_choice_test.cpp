// The game the command line works on when it names none.
#include "app/game_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "temp_folder.h"

namespace stadivox {
namespace {

// Registry stub that answers for kFullGameKey alone. An outer nullopt in full_ means the key does
// not exist, while a Key holding nullopt means it exists without a path; the cases depend on
// keeping the two apart.
class OneKeyRegistry final : public GameRegistry {
public:
    explicit OneKeyRegistry(std::optional<Key> full) : full_(std::move(full)) {}
    std::optional<Key> Open(std::string_view key) const override {
        return key == kFullGameKey ? full_ : std::nullopt;
    }
    // No case expects this text, so a choice that took the fallback would fail the comparison.
    std::string Fallback() const override { return "fallback"; }

private:
    std::optional<Key> full_;
};

const FoundGame kLutris{"/home/p/Games/fm/drive_c/FM", GameSource::Lutris, GameEdition::Full};
const FoundGame kSteam{"/home/p/.local/share/Steam/steamapps/common/Football Manager 2009",
                       GameSource::Steam, GameEdition::Full};

struct ChoiceCase {
    const char* name;
    std::optional<std::string> settings;  // the settings file's body; none: no file
    std::optional<GameRegistry::Key> key;
    std::vector<FoundGame> found;
    // The value is the chosen folder, which may be an empty string. The error carries the games
    // found, an empty list when there were none, so an empty folder and no choice stay different
    // outcomes.
    std::expected<std::string, std::vector<FoundGame>> chosen;
    bool searched;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class GameChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(GameChoiceTest, SettingsThenKeysThenTheOneGameFound) {
    const ChoiceCase& c = GetParam();
    test::TempFolder program;
    if (c.settings) {
        // The section header is added here, so a case's body holds only key lines. No file lets
        // the choice go on to the registry, whereas a file without FMPath yields "Not found FM
        // Patch" and ends it.
        program.Write("settings.ini", "[Settings]\r\n" + *c.settings);
    }
    bool searched = false;
    // The callback replaces the disk search and records that it ran. Some cases fill found
    // although the search must not run, so the result alone also shows which source won.
    const auto chosen = ChooseGame(program.path(), OneKeyRegistry(c.key), [&] {
        searched = true;
        return c.found;
    });
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(searched, c.searched) << "the disk is searched only when nothing else names a game";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameChoiceTest,
    testing::Values(
        ChoiceCase{"SavedFolderFirst",
                   "FMPath=/games/fm\r\n",
                   GameRegistry::Key{"/keys"},
                   {kLutris, kSteam},
                   "/games/fm",
                   false},
        ChoiceCase{"SavedFileWithoutTheKeyKeepsItsText",
                   "English=1\r\n",
                   std::nullopt,
                   {kLutris},
                   "Not found FM Patch",
                   false},
        ChoiceCase{"KeyThen", "FMPath=\r\n", GameRegistry::Key{"/keys"}, {kLutris}, "/keys", false},
        ChoiceCase{"KeyWithoutPathStillDecides",
                   std::nullopt,
                   GameRegistry::Key{std::nullopt},
                   {kLutris},
                   "",
                   false},
        ChoiceCase{"TheOneGameFound", std::nullopt, std::nullopt, {kLutris}, kLutris.folder, true},
        ChoiceCase{"SeveralGamesFoundChooseNone",
                   std::nullopt,
                   std::nullopt,
                   {kLutris, kSteam},
                   std::unexpected(std::vector<FoundGame>{kLutris, kSteam}),
                   true},
        ChoiceCase{"NoGameFound",
                   std::nullopt,
                   std::nullopt,
                   {},
                   std::unexpected(std::vector<FoundGame>{}),
                   true}),
    test::CaseName());

}  // namespace
}  // namespace stadivox
