#include "core/text_encoding.h"

#include <gtest/gtest.h>

namespace stadivox {
namespace {

TEST(TextEncoding, ValidUtf8IsKept) {
    const DecodedText text = DecodeText("Путь к ФМ");
    EXPECT_EQ(text.utf8, "Путь к ФМ");
    EXPECT_EQ(text.encoding, TextEncoding::Utf8);
}

TEST(TextEncoding, InvalidUtf8IsReadAsWindows1251) {
    // "Путь" in Windows-1251, then the euro sign and the no-break space.
    const DecodedText text = DecodeText("\xcf\xf3\xf2\xfc\x88\xa0");
    EXPECT_EQ(text.utf8, "Путь€\u00a0");
    EXPECT_EQ(text.encoding, TextEncoding::Cp1251);
}

TEST(TextEncoding, RejectsWhatIsNotUtf8) {
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf")) << "overlong";
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80")) << "surrogate";
    EXPECT_FALSE(IsValidUtf8("\xd0")) << "cut short";
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80")) << "beyond U+10FFFF";
    EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x8e\xb5"));
}

TEST(TextEncoding, EveryWindows1251ByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
    EXPECT_EQ(Utf8ToCp1251("日本"), std::nullopt);
}

TEST(TextEncoding, NamesAreShownAsUtf8OrElseAsWindows1251) {
    EXPECT_EQ(DisplayName("Гимн.mp3"), "Гимн.mp3");
    EXPECT_EQ(DisplayName("\xc3\xe8\xec\xed.mp3"), "Гимн.mp3");
    EXPECT_EQ(DisplayName(""), "");
}

TEST(TextEncoding, FirstLineEndsAtTheFirstLineBreak) {
    EXPECT_EQ(FirstLine("C:\\Games\\FM"), "C:\\Games\\FM");
    EXPECT_EQ(FirstLine("/games/fm\n"), "/games/fm");
    EXPECT_EQ(FirstLine("/games/fm\r\nsecond\r\n"), "/games/fm");
    EXPECT_EQ(FirstLine("\nsecond"), "");
    EXPECT_EQ(FirstLine(""), "");
}

TEST(TextEncoding, CaseIsIgnoredForAsciiLettersOnly) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase("Settings", "SETTINGS"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Settings", "Setting"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Ж", "ж"));
    EXPECT_EQ(AsciiLower("FM_PL_Ж"), "fm_pl_Ж");
}

}  // namespace
}  // namespace stadivox
