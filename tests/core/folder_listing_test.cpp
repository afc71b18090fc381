#include "core/folder_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "temp_folder.h"

namespace stadivox {
namespace {

using Names = std::vector<std::string>;

TEST(FolderListing, MaskMatchesWithoutRegardToCase) {
    EXPECT_TRUE(MatchesMask("chant.mp3", kAudioMask));
    EXPECT_TRUE(MatchesMask("CHANT.WAV", kAudioMask));
    EXPECT_TRUE(MatchesMask(".mp3", kAudioMask));
    EXPECT_TRUE(MatchesMask("a.b.Mp3", kAudioMask));
    EXPECT_FALSE(MatchesMask("chant.mp3.txt", kAudioMask));
    EXPECT_FALSE(MatchesMask("chantmp3", kAudioMask));
    EXPECT_TRUE(MatchesMask("a1.wav", "a?.wav"));
    EXPECT_FALSE(MatchesMask("a12.wav", "a?.wav"));
}

TEST(FolderListing, ListsTheFolderAudioFilesAlphabetically) {
    test::TempFolder folder;
    for (const char* name : {"b.mp3", "A.WAV", "c.Mp3", "Ж.wav", "notes.txt", "sub/d.mp3"}) {
        folder.Write(name, "x");
    }
    fs::create_directories(folder / "folder.mp3");
    EXPECT_EQ(ListMatchingFiles(folder.path(), kAudioMask),
              (Names{"A.WAV", "b.mp3", "c.Mp3", "Ж.wav"}));
    EXPECT_EQ(ListSubfolders(folder.path()), (Names{"folder.mp3", "sub"}));
    EXPECT_TRUE(ListMatchingFiles(folder / "missing", kAudioMask).empty());
}

#ifdef _WIN32
void Mark(const fs::path& path, DWORD attributes) {
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes));
}

TEST(FolderListing, HiddenAndSystemFilesAreLeftOut) {
    test::TempFolder folder;
    Mark(folder.Write("both.mp3", "x"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    Mark(folder.Write("hidden.mp3", "x"), FILE_ATTRIBUTE_HIDDEN);
    Mark(folder.Write("system.mp3", "x"), FILE_ATTRIBUTE_SYSTEM);
    folder.Write("plain.mp3", "x");
    fs::create_directories(folder / "hidden folder");
    fs::create_directories(folder / "shown folder");
    Mark(folder / "hidden folder", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(ListMatchingFiles(folder.path(), kAudioMask),
              (Names{"hidden.mp3", "plain.mp3", "system.mp3"}));
    EXPECT_EQ(ListSubfolders(folder.path()), (Names{"shown folder"}));
    for (const char* name : {"both.mp3", "hidden.mp3", "system.mp3"}) {
        Mark(folder / name, FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(FolderListing, FolderTextKeepsOnlyADrivesSeparator) {
    EXPECT_EQ(FolderText("C:\\"), "C:\\");
    EXPECT_EQ(FolderText("C:\\windows\\"), "C:\\windows");
    EXPECT_TRUE(IsAbsoluteFolderText("d:\\music"));
    EXPECT_FALSE(IsAbsoluteFolderText("\\music"));
    EXPECT_FALSE(IsAbsoluteFolderText("Not found DefaultDir"));
}
#else
TEST(FolderListing, DotFilesAreListedAndDotFoldersAreNot) {
    test::TempFolder folder;
    folder.Write(".hidden.mp3", "x");
    folder.Write(".git/config", "x");
    fs::create_directories(folder / "shown");
    EXPECT_EQ(ListMatchingFiles(folder.path(), kAudioMask), (Names{".hidden.mp3"}));
    EXPECT_EQ(ListSubfolders(folder.path()), (Names{"shown"}));
}

TEST(FolderListing, FolderTextKeepsOnlyTheRootsSeparator) {
    EXPECT_EQ(FolderText("/"), "/");
    EXPECT_EQ(FolderText("/usr/share/"), "/usr/share");
    EXPECT_EQ(FolderText("/usr/./share/../lib"), "/usr/lib");
    EXPECT_TRUE(IsAbsoluteFolderText("/music"));
    EXPECT_FALSE(IsAbsoluteFolderText("C:\\music"));
    EXPECT_FALSE(IsAbsoluteFolderText("Not found DefaultDir"));
}
#endif

}  // namespace
}  // namespace stadivox
