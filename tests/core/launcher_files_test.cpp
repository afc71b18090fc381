// What Lutris' game files and Heroic's game settings say of a game's Wine prefix.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"

#ifndef _WIN32
#include "core/heroic_config.h"
#include "core/lutris_config.h"
#endif

namespace stadivox {
namespace {

#ifndef _WIN32
struct LutrisCase {
    const char* name;
    std::string yaml;
    std::optional<std::string> prefix;
};

void PrintTo(const LutrisCase& c, std::ostream* out) {
    *out << c.name;
}

class LutrisFileTest : public testing::TestWithParam<LutrisCase> {};

TEST_P(LutrisFileTest, NamesThePrefix) {
    EXPECT_EQ(LutrisPrefixIn(GetParam().yaml), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LutrisFileTest,
    testing::Values(
        LutrisCase{"AsLutrisWritesIt",
                   "game:\n  arch: win64\n  exe: /home/p/Games/fm/drive_c/FM/fm.exe\n"
                   "  prefix: /home/p/Games/fm\ngame_slug: football-manager-2009\n"
                   "system: {}\nwine:\n  version: lutris-7.2-2-x86_64\n",
                   "/home/p/Games/fm"},
        LutrisCase{"QuotedWithSpacesAndHome", "game: {prefix: \"~/Games/FM 2009\"}\n",
                   "~/Games/FM 2009"},
        LutrisCase{"ThroughAnAlias", "base: &p /games/fm\ngame:\n  prefix: *p\n", "/games/fm"},
        LutrisCase{"PrefixOutsideGame", "prefix: /games/fm\n", std::nullopt},
        LutrisCase{"PrefixAList", "game:\n  prefix: [a, b]\n", std::nullopt},
        LutrisCase{"PrefixEmpty", "game:\n  prefix:\n", std::nullopt},
        LutrisCase{"GameAText", "game: prefix\n", std::nullopt},
        LutrisCase{"NotYaml", "game: [prefix: {\n", std::nullopt},
        LutrisCase{"NestedWithoutEnd", std::string(100000, '[') + "\n", std::nullopt},
        LutrisCase{"TwoDocuments", "game:\n  prefix: /a\n---\ngame:\n  prefix: /b\n", "/a"}),
    test::CaseName());

struct HeroicCase {
    const char* name;
    std::string json;
    std::vector<std::string> prefixes;
};

void PrintTo(const HeroicCase& c, std::ostream* out) {
    *out << c.name;
}

class HeroicFileTest : public testing::TestWithParam<HeroicCase> {};

TEST_P(HeroicFileTest, NamesThePrefixes) {
    EXPECT_EQ(HeroicPrefixesIn(GetParam().json), GetParam().prefixes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HeroicFileTest,
    testing::Values(
        HeroicCase{"AsHeroicWritesIt",
                   "{\n  \"Fm2009\": {\n    \"autoInstallDxvk\": true,\n    \"winePrefix\": "
                   "\"/home/p/Games/Heroic/Prefixes/default/FM\",\n    \"wineVersion\": {\n"
                   "      \"bin\": \"/usr/bin/wine\",\n      \"type\": \"wine\"\n    }\n  },\n"
                   "  \"version\": \"v0\",\n  \"explicit\": true\n}\n",
                   {"/home/p/Games/Heroic/Prefixes/default/FM"}},
        HeroicCase{"InTheFilesOrder",
                   "{\"z\": {\"winePrefix\": \"/z\"}, \"a\": {\"winePrefix\": \"/a\"}}",
                   {"/z", "/a"}},
        HeroicCase{
            "PrefixNotAText", "{\"a\": {\"winePrefix\": 7}, \"b\": {\"winePrefix\": \"\"}}", {}},
        HeroicCase{"NotAnObject", "[{\"winePrefix\": \"/a\"}]", {}},
        HeroicCase{"CutShort", "{\"a\": {\"winePrefix\": \"/a\"", {}},
        HeroicCase{"NestedWithoutEnd", std::string(100000, '['), {}}),
    test::CaseName());
#endif

}  // namespace
}  // namespace stadivox
