// Valve's text format, and what Steam's library and manifest files say in it.
#include "core/vdf_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "core/steam_library.h"
#include "fake_home.h"

namespace stadivox {
namespace {

// A tree written back in one line, to compare with what a case expects: key=text, key{...}.
std::string Written(const std::vector<VdfEntry>& entries) {
    std::string out;
    for (const VdfEntry& entry : entries) {
        out += "<" + entry.key + ">";
        out += entry.block ? "{" + Written(entry.entries) + "}" : "=<" + entry.text + ">";
    }
    return out;
}

struct VdfCase {
    const char* name;
    std::string text;
    std::optional<std::string> tree;  // none: the text is no file of this format
};

void PrintTo(const VdfCase& c, std::ostream* out) {
    *out << c.name;
}

class VdfReaderTest : public testing::TestWithParam<VdfCase> {};

TEST_P(VdfReaderTest, ReadsTheTreeOrRefuses) {
    const auto entries = ReadVdf(GetParam().text);
    if (GetParam().tree) {
        ASSERT_TRUE(entries.has_value()) << entries.error();
        EXPECT_EQ(Written(*entries), *GetParam().tree);
    } else {
        EXPECT_FALSE(entries.has_value()) << Written(*entries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VdfReaderTest,
    testing::Values(
        VdfCase{"NestedBlocksAndTabs",
                "\"AppState\"\n{\n\t\"appid\"\t\t\"10800\"\n\t\"UserConfig\"\n\t{\n\t\t\"language\""
                "\t\t\"english\"\n\t}\n}\n",
                "<AppState>{<appid>=<10800><UserConfig>{<language>=<english>}}"},
        VdfCase{"EscapesInQuotes", R"("path" "D:\\Steam \"Library\"\n\t\q")",
                "<path>=<D:\\Steam \"Library\"\n\t\\q>"},
        VdfCase{"BareTokensCommentsAndConditions",
                "// made by Steam\nroot { key value [$WIN32] // why\n other \"\" }",
                "<root>{<key>=<value><other>=<>}"},
        VdfCase{"ByteOrderMarkAndCarriageReturns", "\xEF\xBB\xBF\"a\"\r\n{\r\n\"b\" \"c\"\r\n}\r\n",
                "<a>{<b>=<c>}"},
        VdfCase{"EmptyFile", "", ""},
        VdfCase{"BracesInsideQuotesAreText", "\"a\" \"{}\"", "<a>=<{}>"},
        VdfCase{"BlockNeverClosed", "\"a\" { \"b\" \"c\"", std::nullopt},
        VdfCase{"BlockClosedNeverOpened", "\"a\" \"b\" }", std::nullopt},
        VdfCase{"QuoteNeverEnds", "\"a\" \"b", std::nullopt},
        VdfCase{"KeyWithoutValue", "\"a\" { \"b\" }", std::nullopt},
        VdfCase{"KeyAtTheEnd", "\"a\"", std::nullopt},
        VdfCase{"BlocksAsDeepAsAllowed",
                [] {
                    std::string text;
                    for (std::size_t i = 0; i < kMaxVdfDepth; ++i) {
                        text += "k {";
                    }
                    return text + std::string(kMaxVdfDepth, '}');
                }(),
                [] {
                    std::string tree;
                    for (std::size_t i = 0; i < kMaxVdfDepth; ++i) {
                        tree += "<k>{";
                    }
                    return tree + std::string(kMaxVdfDepth, '}');
                }()},
        VdfCase{"BlocksTooDeep",
                [] {
                    std::string text;
                    for (std::size_t i = 0; i <= kMaxVdfDepth; ++i) {
                        text += "k {";
                    }
                    return text + std::string(kMaxVdfDepth + 1, '}');
                }(),
                std::nullopt}),
    test::CaseName());

TEST(VdfReader, KeysIgnoreLetterCaseAndTheFirstWins) {
    const auto entries = ReadVdf("\"AppState\" { \"InstallDir\" \"a\" \"installdir\" \"b\" }");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->front().TextOf("installdir"), "a");
    EXPECT_EQ(entries->front().TextOf("missing"), "");
}

// An absolute folder of the platform, as Steam writes it in its files (backslashes escaped).
std::string Absolute(std::string_view name) {
#ifdef _WIN32
    return "D:\\" + std::string(name);
#else
    return "/mnt/" + std::string(name);
#endif
}

TEST(SteamLibrary, LibraryPathsInBothLayouts) {
    const auto quoted = [](std::string_view name) {
        return "\"" + test::VdfQuoted(Absolute(name)) + "\"";
    };
    EXPECT_EQ(LibraryPathsIn("\"libraryfolders\"\n{\n\"contentstatsid\" \"-1\"\n"
                             "\"0\" { \"path\" " +
                             quoted("Steam") +
                             " \"label\" \"\" }\n"
                             "\"1\" { \"path\" " +
                             quoted("Steam Library") +
                             " }\n"
                             "\"2\" { \"label\" \"no path\" }\n"
                             "\"3\" { \"path\" \"relative/library\" }\n}\n"),
              (std::vector<std::string>{Absolute("Steam"), Absolute("Steam Library")}));
    EXPECT_EQ(LibraryPathsIn("\"LibraryFolders\"\n{\n\"TimeNextStatsReport\" \"1700000000\"\n"
                             "\"ContentStatsID\" \"-1\"\n\"1\" " +
                             quoted("old") + "\n}\n"),
              std::vector<std::string>{Absolute("old")});
    EXPECT_TRUE(LibraryPathsIn("\"libraryfolders\" { \"0\" {").empty());
}

struct AppCase {
    const char* name;
    SteamApp app;
    std::optional<GameEdition> edition;
    bool folder;  // whether the app's folder is inside the library
};

void PrintTo(const AppCase& c, std::ostream* out) {
    *out << c.name;
}

class SteamAppTest : public testing::TestWithParam<AppCase> {};

TEST_P(SteamAppTest, EditionAndFolder) {
    const AppCase& c = GetParam();
    EXPECT_EQ(GameEditionOf(c.app), c.edition);
    const auto folder = SteamAppFolder(PathFromUtf8("/lib"), c.app);
    EXPECT_EQ(folder.has_value(), c.folder);
    if (folder) {
        EXPECT_EQ(folder->parent_path(), PathFromUtf8("/lib/steamapps/common"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Apps, SteamAppTest,
    testing::Values(
        AppCase{"FullGame",
                {"Football Manager 2009", "football manager 2009"},
                GameEdition::Full,
                true},
        AppCase{"RenamedButItsFolderTells",
                {"FM 09", "Football Manager 2009"},
                GameEdition::Full,
                true},
        AppCase{"Demo", {"Football Manager 2009 Demo", "FM2009 Demo"}, GameEdition::Demo, true},
        AppCase{
            "AnotherYear", {"Football Manager 2010", "Football Manager 2010"}, std::nullopt, true},
        AppCase{"ParentFolder", {"Football Manager 2009", ".."}, GameEdition::Full, false},
        AppCase{"NestedFolder", {"Football Manager 2009", "a/../../x"}, GameEdition::Full, false},
        AppCase{"BackslashFolder", {"Football Manager 2009", "..\\x"}, GameEdition::Full, false},
        AppCase{"NoFolder", {"Football Manager 2009", ""}, GameEdition::Full, false}),
    test::CaseName());

TEST(SteamLibrary, ManifestNamesTheApp) {
    const auto app = SteamAppIn(
        "\"AppState\"\n{\n\t\"appid\"\t\t\"10800\"\n\t\"name\"\t\t\"Football Manager 2009\"\n"
        "\t\"installdir\"\t\t\"football manager 2009\"\n}\n");
    ASSERT_TRUE(app.has_value());
    EXPECT_EQ(app->name, "Football Manager 2009");
    EXPECT_EQ(app->installDir, "football manager 2009");
    EXPECT_FALSE(SteamAppIn("\"Other\" { \"name\" \"x\" }").has_value());
    EXPECT_FALSE(SteamAppIn("\"AppState\" {").has_value());
}

}  // namespace
}  // namespace stadivox
