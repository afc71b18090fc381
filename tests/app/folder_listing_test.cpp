#include "app/folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/drives.h"
#include "app/folder_list_moves.h"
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

TEST(FolderList, ShowsTheWayDownAndThenTheSubfolders) {
    test::TempFolder folder;
    fs::create_directories(folder / "music/b");
    fs::create_directories(folder / "music/A");
    folder.Write("music/c.mp3", "x");
    const std::vector<FolderEntry> entries = FolderListEntries(folder / "music");
    ASSERT_GE(entries.size(), 4u);
    const FolderEntry& root = entries.front();
    EXPECT_EQ(root.path, (folder / "music").root_path());
    EXPECT_EQ(root.name, Utf8FromPath(root.path));
    EXPECT_EQ(root.depth, 0);
    const std::size_t chain = entries.size() - 2;
    const FolderEntry& current = entries[chain - 1];
    EXPECT_EQ(current.name, "music");
    EXPECT_EQ(current.path, folder / "music");
    EXPECT_TRUE(current.inChain);
    EXPECT_EQ(current.depth, static_cast<int>(chain) - 1);
    for (std::size_t i = 0; i < chain; ++i) {
        EXPECT_EQ(entries[i].depth, static_cast<int>(i));
    }
    EXPECT_EQ(entries[chain].name, "A");
    EXPECT_EQ(entries[chain + 1].name, "b");
    EXPECT_EQ(entries[chain + 1].path, folder / "music/b");
    EXPECT_FALSE(entries[chain + 1].inChain);
    EXPECT_EQ(entries[chain + 1].depth, static_cast<int>(chain));
}

TEST(FolderList, SavedFolderMovesTheListOnlyWhenItIsAnotherAbsoluteFolder) {
#ifdef _WIN32
    const std::string absolute = "C:\\music";
#else
    const std::string absolute = "/music";
#endif
    EXPECT_TRUE(SavedFolderMovesList(absolute, "elsewhere"));
    EXPECT_FALSE(SavedFolderMovesList(absolute, absolute));
    EXPECT_FALSE(SavedFolderMovesList("", absolute));
    EXPECT_FALSE(SavedFolderMovesList("Not found DefaultDir", absolute));
}

// A move of the folder list changes the process's current folder, and only when it can.
TEST(FolderList, EnteringAFolderMakesItTheCurrentOne) {
    test::TempFolder folder;
    fs::create_directories(folder / "Музыка");
    const fs::path before = fs::current_path();
    const auto entered = EnterFolder(folder / "Музыка");
    ASSERT_TRUE(entered.has_value());
    EXPECT_EQ(*entered, FolderText(folder / "Музыка"));
    EXPECT_EQ(FolderText(fs::current_path()), *entered);
    EXPECT_EQ(EnterFolder(folder / "missing"), std::nullopt);
    EXPECT_EQ(FolderText(fs::current_path()), *entered) << "a failed move changes nothing";
    fs::current_path(before);
}

TEST(FolderList, StartsAtTheFirstDrivesRoot) {
#ifdef _WIN32
    EXPECT_EQ(Utf8FromPath(StartingFolder()), "C:\\");
    // Windows keeps a current folder for each drive; without one, a drive's is its root.
    EXPECT_EQ(FolderOfDrive("C:\\"), Utf8FromPath(fs::current_path()).starts_with("C:")
                                         ? Utf8FromPath(fs::current_path())
                                         : "C:\\");
#else
    EXPECT_EQ(Utf8FromPath(StartingFolder()), "/");
    EXPECT_EQ(FolderOfDrive("/media/usb"), "/media/usb");
#endif
}

TEST(Drives, AFolderBelongsToTheLongestRootItLiesIn) {
    const std::vector<std::string> roots = {"/", "/media/usb", "/media/usb2", "C:\\"};
    EXPECT_EQ(DriveOf("/home/me", roots), 0u);
    EXPECT_EQ(DriveOf("/media/usb", roots), 1u);
    EXPECT_EQ(DriveOf("/media/usb/songs", roots), 1u);
    EXPECT_EQ(DriveOf("/media/usb2/songs", roots), 2u);
    EXPECT_EQ(DriveOf("/media/usb22", roots), 0u) << "a longer name is another folder";
    EXPECT_EQ(DriveOf("c:\\Games", roots), 3u) << "drive letters without regard to case";
    EXPECT_EQ(DriveOf("D:\\Games", {"C:\\"}), std::nullopt);
}

TEST(Drives, TheFileSystemRootIsAlwaysOffered) {
    const std::vector<std::string> roots = ListDriveRoots();
    ASSERT_FALSE(roots.empty());
#ifndef _WIN32
    EXPECT_EQ(roots.front(), "/");
    EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
    for (const std::string& root : roots) {
        EXPECT_FALSE(root.starts_with("/proc") || root.starts_with("/sys")) << root;
    }
#endif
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

// Typing in the folder list: what each typed text selects, and where the pause after it moves.
struct TypingCase {
    const char* name;
    std::vector<const char*> typed;  // characters, typed without a pause
    const char* selected;            // the entry the last character selects; "" for none
    const char* movedTo;             // where the pause moves; "" for nowhere
};

void PrintTo(const TypingCase& c, std::ostream* out) {
    *out << c.name;
}

class FolderListTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(FolderListTyping, TheWholePrefixSelectsAndThePauseMoves) {
    const TypingCase& c = GetParam();
    test::TempFolder home;
    for (const char* name : {"Desktop", "Documents", "Downloads", "Музыка", "Мультики", "ddd"}) {
        fs::create_directories(home.path() / PathFromUtf8(name));
    }
    std::vector<std::string> moves;
    FolderListMoves list([](const std::vector<FolderEntry>&) {},
                         [&](const std::string& folder) { moves.push_back(folder); });
    ASSERT_TRUE(list.MoveTo(home.path()));
    moves.clear();
    const std::vector<FolderEntry> entries = list.entries();
    std::optional<std::size_t> selected = entries.size() - 7;  // the current folder
    ASSERT_EQ(FolderText(entries[*selected].path), FolderText(home.path()));
    std::optional<std::size_t> found;
    for (const char* character : c.typed) {
        found = list.Typed(character, selected);
        if (found) {
            selected = found;
        }
    }
    EXPECT_EQ(found ? entries[*found].name : std::string(), c.selected);
    EXPECT_TRUE(moves.empty()) << "typing only selects";
    list.TypingPaused();
    const std::vector<std::string> expected =
        *c.movedTo == 0
            ? std::vector<std::string>{}
            : std::vector<std::string>{FolderText(home.path() / PathFromUtf8(c.movedTo))};
    EXPECT_EQ(moves, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, FolderListTyping,
    testing::Values(
        TypingCase{"OneLetterFindsTheFirst", {"d"}, "ddd", "ddd"},
        TypingCase{"WholePrefixFindsOneBehindOthers", {"d", "o", "w"}, "Downloads", "Downloads"},
        TypingCase{"CaseDoesNotMatter", {"D", "O", "C"}, "Documents", "Documents"},
        TypingCase{"CyrillicCaseDoesNotMatter", {"м", "У", "Л"}, "Мультики", "Мультики"},
        TypingCase{"RepeatedLetterStepsThroughTheNames", {"м", "м"}, "Мультики", "Мультики"},
        TypingCase{"RepeatedLetterStepsOnWhenNoNameHasThemAll",
                   {"d", "d", "d", "d"},
                   "Desktop",
                   "Desktop"},
        TypingCase{"ANameWithTheRepeatedLettersComesFirst", {"d", "d"}, "ddd", "ddd"},
        TypingCase{"NoNameLeavesTheListWhereItIs", {"d", "x"}, "", ""}),
    [](const testing::TestParamInfo<TypingCase>& param) { return param.param.name; });

TEST(FolderListTypingPause, AnArrowKeyEndsThePrefixAndNothingMovesOnThePause) {
    test::TempFolder home;
    fs::create_directories(home / "Desktop");
    fs::create_directories(home / "Downloads");
    int moves = 0;
    FolderListMoves list([](const std::vector<FolderEntry>&) {},
                         [&](const std::string&) { ++moves; });
    ASSERT_TRUE(list.MoveTo(home.path()));
    moves = 0;
    const std::size_t current = list.entries().size() - 3;
    ASSERT_TRUE(list.Typed("d", current));
    list.SelectedByKeys();
    list.TypingPaused();
    EXPECT_EQ(moves, 0);
    // A new prefix after the arrow key starts afresh.
    const auto found = list.Typed("o", current);
    EXPECT_FALSE(found);
    list.Confirmed(current + 2);
    EXPECT_EQ(list.current(), FolderText(home / "Downloads"));
    EXPECT_EQ(moves, 1);
}

}  // namespace
}  // namespace stadivox
