/*
 * Checks how the program's texts are read from a language file and how values are put into them.
 * LoadLanguageTexts looks up each key separately and takes the built-in text for a key the file
 * does not set, so an old or absent file still gives a full set. The shipped files are held to a
 * stricter rule: they must set every text themselves.
 */
#include "app/language_texts.h"

#include <gtest/gtest.h>

#include "core/ini_file.h"
#include "temp_folder.h"

namespace stadivox {
namespace {

TEST(LanguageTexts, MissingFileGivesTheBuiltInTexts) {
    test::TempFolder folder;
    const LanguageTexts texts = LoadLanguageTexts(folder / "english.lng");
    EXPECT_EQ(texts[TextKey::GameFolderLabel], "Путь к ФМ 2009");
    EXPECT_EQ(texts[TextKey::SoundsFolderNotMade],
              "Ошика создания директории  ...\\data\\sounds\\");
    EXPECT_EQ(texts[TextKey::InstallButton], "Я уверен! Фпирёт!");
    EXPECT_EQ(texts[TextKey::DecodingFailed], "Какая-то фигня, не могу перекодировать в wav =( !");
}

TEST(LanguageTexts, EachKeyIsReadOnItsOwn) {
    test::TempFolder folder;
    // The first section holds a Player value that a reader ignoring sections would pick up.
    // "[LANG]" and "player" are written in another case than in the Russian file below, and both
    // spellings must be found.
    const fs::path file = folder.Write("english.lng",
                                       "[other]\r\nPlayer=wrong section\r\n"
                                       "[LANG]\r\n"
                                       "player=Player\r\n"
                                       "Team=\r\n"
                                       "ErrorCreateDir=no underscore\r\n");
    const LanguageTexts texts = LoadLanguageTexts(file);
    EXPECT_EQ(texts[TextKey::Player], "Player");
    EXPECT_EQ(texts[TextKey::Team], "") << "a present, empty value is an empty text";
    EXPECT_EQ(texts[TextKey::SoundsFolderNotMade],
              LanguageTexts::Default(TextKey::SoundsFolderNotMade))
        << "the key of this text starts with an underscore";
    EXPECT_EQ(texts[TextKey::InstallButton], LanguageTexts::Default(TextKey::InstallButton));
}

TEST(LanguageTexts, LegacyCyrillicFileReadsCorrectly) {
    test::TempFolder folder;
    // "Игрок" in Windows-1251.
    const fs::path file = folder.Write("russian.lng", "[Lang]\r\nPlayer=\xc8\xe3\xf0\xee\xea\r\n");
    // These bytes are not valid UTF-8, so the loader has to recognise the older encoding from the
    // content.
    EXPECT_EQ(LoadLanguageTexts(file)[TextKey::Player], "Игрок");
    EXPECT_EQ(LoadLanguageTexts(file)[TextKey::ChantsButton], "Кричалки...")
        << "a key older files lack";
    EXPECT_EQ(LoadLanguageTexts(file)[TextKey::ChantsCaption], "Установленные кричалки");
}

TEST(LanguageTexts, ShippedFilesSetEveryText) {
    for (const bool russian : {false, true}) {
        const fs::path file = LanguageFilePath(PathFromUtf8(STADIVOX_LANGUAGE_FOLDER), russian);
        ASSERT_TRUE(IsExistingFile(file)) << Utf8FromPath(file);
        const IniFile ini = IniFile::Load(file);
        // The cast needs the TextKey values to run from 0 to kTextKeyCount - 1 without a gap.
        for (std::size_t i = 0; i < kTextKeyCount; ++i) {
            // Read from the IniFile directly, since LoadLanguageTexts would hide an absent key
            // behind its built-in text.
            const auto value = ini.Read(kLanguageSection, KeyName(static_cast<TextKey>(i)));
            ASSERT_TRUE(value.has_value()) << KeyName(static_cast<TextKey>(i));
            EXPECT_FALSE(value->empty()) << KeyName(static_cast<TextKey>(i));
        }
    }
}

TEST(LanguageTexts, PlaceholdersAreFilledOnceEach) {
    EXPECT_EQ(Filled("Remove %KIND% %ID%?", {{"%KIND%", "Team"}, {"%ID%", "45"}}),
              "Remove Team 45?");
    EXPECT_EQ(Filled("%ID% and %ID%", {{"%ID%", "7"}}), "7 and 7");
    EXPECT_EQ(Filled("no placeholder", {{"%ID%", "7"}}), "no placeholder")
        << "a language file may leave a value out";
    // A second pass over the result would turn "%ID%" into "7".
    EXPECT_EQ(Filled("%KIND%", {{"%KIND%", "%ID%"}, {"%ID%", "7"}}), "%ID%")
        << "a value is never filled again";
    // A lone percent sign and a placeholder without its closing one stay as plain text.
    EXPECT_EQ(Filled("100% sure, %ID", {{"%ID%", "7"}}), "100% sure, %ID");
}

}  // namespace
}  // namespace stadivox
