#include "core/ini_file.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <optional>
#include <string>

#include "temp_folder.h"

namespace stadivox {
namespace {

struct ReadCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class IniReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, ReadsAsTheProfileFunctionsDo) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(IniFile::Parse(c.bytes).Read(c.section, c.key), c.expected);
}

const std::string kLong(3000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadTest,
    testing::Values(
        ReadCase{"Plain", "[Lang]\r\nPathFM=Game\r\n", "Lang", "PathFM", "Game"},
        ReadCase{"LoneLineFeeds", "[Lang]\nPathFM=Game\n", "Lang", "PathFM", "Game"},
        ReadCase{"NoLineEndAtAll", "[Lang]\r\nPathFM=Game", "Lang", "PathFM", "Game"},
        ReadCase{"NamesIgnoreCase", "[lang]\r\npathfm=Game\r\n", "LANG", "PathFm", "Game"},
        ReadCase{"BlanksTrimmed", "  [ Lang ]  \r\n  PathFM  =  a b  \r\n", "Lang", "PathFM",
                 "a b"},
        ReadCase{"TabsTrimmed", "[Lang]\r\n\tPathFM\t=\tGame\t\r\n", "Lang", "PathFM", "Game"},
        ReadCase{"EmptyValueIsPresent", "[Lang]\r\nPathFM=\r\n", "Lang", "PathFM", ""},
        ReadCase{"MissingKey", "[Lang]\r\nOther=1\r\n", "Lang", "PathFM", std::nullopt},
        ReadCase{"MissingSection", "[Other]\r\nPathFM=1\r\n", "Lang", "PathFM", std::nullopt},
        ReadCase{"EmptyFile", "", "Lang", "PathFM", std::nullopt},
        ReadCase{"KeyOfAnotherSection", "[Lang]\r\n[Other]\r\nPathFM=x\r\n", "Lang", "PathFM",
                 std::nullopt},
        ReadCase{"TextBeforeFirstSectionIgnored", "PathFM=x\r\n[Lang]\r\n", "Lang", "PathFM",
                 std::nullopt},
        ReadCase{"FirstKeyWins", "[Lang]\r\nPathFM=first\r\nPATHFM=second\r\n", "Lang", "PathFM",
                 "first"},
        ReadCase{"FirstSectionWins", "[Lang]\r\nA=1\r\n[Lang]\r\nPathFM=second\r\n", "Lang",
                 "PathFM", std::nullopt},
        ReadCase{"SemicolonComment", "[Lang]\r\n;PathFM=hidden\r\n", "Lang", "PathFM",
                 std::nullopt},
        ReadCase{"HashIsNotAComment", "[Lang]\r\n#PathFM=x\r\n", "Lang", "#PathFM", "x"},
        ReadCase{"NoInlineComments", "[Lang]\r\nPathFM=a ; b\r\n", "Lang", "PathFM", "a ; b"},
        ReadCase{"LineWithoutEqualsIsNoKey", "[Lang]\r\nPathFM\r\n", "Lang", "PathFM",
                 std::nullopt},
        ReadCase{"FirstEqualsSplits", "[Lang]\r\nPathFM=a=b\r\n", "Lang", "PathFM", "a=b"},
        ReadCase{"DoubleQuotesRemoved", "[Lang]\r\nPathFM=\" a \"\r\n", "Lang", "PathFM", " a "},
        ReadCase{"SingleQuotesRemoved", "[Lang]\r\nPathFM='a'\r\n", "Lang", "PathFM", "a"},
        ReadCase{"UnmatchedQuotesKept", "[Lang]\r\nPathFM=\"a'\r\n", "Lang", "PathFM", "\"a'"},
        ReadCase{"LoneQuoteKept", "[Lang]\r\nPathFM=\"\r\n", "Lang", "PathFM", "\""},
        ReadCase{"CutTo2047Characters", "[Lang]\r\nPathFM=" + kLong + "\r\n", "Lang", "PathFM",
                 std::string(2047, 'x')},
        ReadCase{"CutCountsCharactersNotBytes",
                 "[Lang]\r\nPathFM=" + std::string(2046, 'x') + "ЖЖ\r\n", "Lang", "PathFM",
                 std::string(2046, 'x') + "Ж"},
        ReadCase{"Utf8BomSkipped", "\xEF\xBB\xBF[Lang]\r\nPathFM=Путь\r\n", "Lang", "PathFM",
                 "Путь"},
        ReadCase{"Cp1251Decoded", "[Lang]\r\nPathFM=\xcf\xf3\xf2\xfc\r\n", "Lang", "PathFM",
                 "Путь"}),
    test::CaseName());

struct FlagCase {
    const char* value;
    bool fallback;
    bool expected;
};

void PrintTo(const FlagCase& c, std::ostream* out) {
    *out << '"' << c.value << "\" with fallback " << c.fallback;
}

class IniFlagTest : public testing::TestWithParam<FlagCase> {};

TEST_P(IniFlagTest, ReadsWholeNumbersOnly) {
    const FlagCase& c = GetParam();
    const IniFile file = IniFile::Parse(std::string("[S]\r\nFlag=") + c.value + "\r\n");
    EXPECT_EQ(file.ReadFlag("S", "Flag", c.fallback), c.expected) << "value: " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, IniFlagTest,
                         testing::Values(FlagCase{"1", false, true}, FlagCase{"0", true, false},
                                         FlagCase{"-1", false, true}, FlagCase{"+0", true, false},
                                         FlagCase{"42", false, true}, FlagCase{"$0", true, false},
                                         FlagCase{"$1F", false, true}, FlagCase{"0x0", true, false},
                                         FlagCase{"0X10", false, true},
                                         FlagCase{" 1 ", false, true}, FlagCase{"", true, true},
                                         FlagCase{"", false, false}, FlagCase{"true", false, false},
                                         FlagCase{"yes", true, true},
                                         FlagCase{"1abc", false, false}, FlagCase{"0x", true, true},
                                         FlagCase{"-", false, false}, FlagCase{"1.0", false, false},
                                         FlagCase{"99999999999", true, true},
                                         FlagCase{"2147483647", false, true},
                                         FlagCase{"2147483648", false, false}));

TEST(IniFlag, MissingKeyGivesFallback) {
    const IniFile file = IniFile::Parse("[S]\r\n");
    EXPECT_TRUE(file.ReadFlag("S", "Flag", true));
    EXPECT_FALSE(file.ReadFlag("S", "Flag", false));
}

struct WriteCase {
    const char* name;
    std::string before;
    std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class IniWriteTest : public testing::TestWithParam<WriteCase> {};

// Every case writes FMPath=C:\Games into section Settings.
TEST_P(IniWriteTest, KeepsEveryOtherLineByteForByte) {
    IniFile file = IniFile::Parse(GetParam().before);
    file.WriteString("Settings", "FMPath", "C:\\Games");
    EXPECT_EQ(file.Serialize(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    testing::Values(
        WriteCase{"NewFile", "", "[Settings]\r\nFMPath=C:\\Games\r\n"},
        WriteCase{"ReplacedInPlace", "; mine\n[settings]\nfmpath = old \nA=1\n",
                  "; mine\n[settings]\nFMPath=C:\\Games\nA=1\n"},
        WriteCase{"AddedAtEndOfSection", "[Settings]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n",
                  "[Settings]\r\nA=1\r\nFMPath=C:\\Games\r\n\r\n[Other]\r\nB=2\r\n"},
        WriteCase{"NewSectionAtEndOfFile", "[Other]\r\nB=2",
                  "[Other]\r\nB=2\r\n[Settings]\r\n"
                  "FMPath=C:\\Games\r\n"},
        WriteCase{"OnlyTheFirstKeyReplaced", "[Settings]\r\nFMPath=a\r\nFMPath=b\r\n",
                  "[Settings]\r\nFMPath=C:\\Games\r\nFMPath=b\r\n"},
        WriteCase{"BomKept", "\xEF\xBB\xBF[Settings]\r\n",
                  "\xEF\xBB\xBF[Settings]\r\nFMPath=C:\\Games\r\n"},
        WriteCase{"LegacyCodePageKept", "[Settings]\r\nDefaultDir=C:\\\xcc\xf3\xe7\xfb\xea\xe0\r\n",
                  "[Settings]\r\nDefaultDir=C:\\\xcc\xf3\xe7\xfb\xea\xe0\r\nFMPath=C:\\Games\r\n"}),
    test::CaseName());

TEST(IniWrite, LegacyFileBecomesUtf8WhenAValueDoesNotFitItsCodePage) {
    IniFile file = IniFile::Parse("[Settings]\r\nDefaultDir=\xcc\r\n");
    file.WriteString("Settings", "FMPath", "日本");
    const std::string saved = file.Serialize();
    EXPECT_EQ(saved, "[Settings]\r\nDefaultDir=М\r\nFMPath=日本\r\n");
    EXPECT_EQ(IniFile::Parse(saved).Read("Settings", "DefaultDir"), "М");
}

TEST(IniWrite, LegacyFileBecomesUtf8WhenItsBytesWouldPassForUtf8) {
    // "Рђ" in Windows-1251 is D0 90, which is also UTF-8 (for "А"); the file was read as
    // Windows-1251 only for the byte FF, which the write replaces.
    IniFile file = IniFile::Parse("; \xd0\x90\r\n[Settings]\r\nFMPath=\xff\r\n");
    file.WriteString("Settings", "FMPath", "C:\\Games");
    const std::string saved = file.Serialize();
    EXPECT_EQ(saved, "; Рђ\r\n[Settings]\r\nFMPath=C:\\Games\r\n");
    EXPECT_EQ(IniFile::Parse(saved).Serialize(), saved);
}

TEST(IniWrite, FlagsAreWrittenAsOneAndZero) {
    IniFile file;
    file.WriteFlag("Settings", "On", true);
    file.WriteFlag("Settings", "Off", false);
    EXPECT_EQ(file.Serialize(), "[Settings]\r\nOn=1\r\nOff=0\r\n");
}

TEST(IniSave, RoundTripThroughAFileLeavesNoTemporaryFile) {
    test::TempFolder folder;
    const fs::path path = folder / "settings.ini";
    IniFile file = IniFile::Load(path);
    file.WriteString("Settings", "FMPath", "Путь");
    file.Save(path);
    EXPECT_EQ(IniFile::Load(path).Read("Settings", "FMPath"), "Путь");
    EXPECT_EQ(test::ListFolder(folder.path()), "settings.ini");
}

TEST(IniLoad, MissingFileReadsAsEmpty) {
    test::TempFolder folder;
    EXPECT_EQ(IniFile::Load(folder / "none.ini").Read("S", "A"), std::nullopt);
}

}  // namespace
}  // namespace stadivox
