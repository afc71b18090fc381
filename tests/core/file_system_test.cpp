#include "core/file_system.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "temp_folder.h"

namespace stadivox {
namespace {

TEST(AtomicCopy, ReplacesAnExistingFileWhole) {
    test::TempFolder folder;
    const fs::path source = folder.Write("новая песня.wav", "short");
    const fs::path target = folder.Write("sounds/fm_pl_1.wav", "a much longer old chant");
    CopyFileAtomically(source, target);
    EXPECT_EQ(test::ReadBytes(target), "short");
    EXPECT_EQ(test::ListFolder(folder / "sounds"), "fm_pl_1.wav");
}

TEST(AtomicCopy, FailedCopyKeepsTheTargetAndLeavesNoTemporaryFile) {
    test::TempFolder folder;
    const fs::path target = folder.Write("sounds/fm_pl_1.wav", "old chant");
    EXPECT_THROW(CopyFileAtomically(folder / "vanished.wav", target), FileSystemError);
    fs::create_directory(folder / "a folder.wav");
    EXPECT_THROW(CopyFileAtomically(folder / "a folder.wav", target), FileSystemError);
    EXPECT_EQ(test::ReadBytes(target), "old chant");
    EXPECT_EQ(test::ListFolder(folder / "sounds"), "fm_pl_1.wav");
}

// A file being written is read back and changed where it lies (the levelled chant's samples), and
// writing goes on at its end afterwards.
TEST(AtomicFileWriter, ReadsBackAndRewritesInPlaceBeforeCommitting) {
    test::TempFolder folder;
    {
        AtomicFileWriter writer(folder / "fm_pl_1.wav");
        File& file = writer.file();
        file.Write("RIFF0123456789");
        char read[8] = {};
        EXPECT_EQ(file.ReadAt(4, read, 4), 4u);
        EXPECT_EQ(std::string(read, 4), "0123");
        EXPECT_EQ(file.ReadAt(10, read, 8), 4u) << "fewer only at the end";
        EXPECT_EQ(std::string(read, 4), "6789");
        EXPECT_EQ(file.ReadAt(14, read, 8), 0u);
        file.WriteAt(4, "abcd");
        file.Write("!");
        writer.Commit();
    }
    EXPECT_EQ(test::ReadBytes(folder / "fm_pl_1.wav"), "RIFFabcd456789!");
}

TEST(FileSystemError, CarriesTheSystemsCodeAndMessage) {
    test::TempFolder folder;
    try {
        File::Open(folder / "missing.cfg", FileAccess::ReadSharedForReading);
        FAIL() << "opened a missing file";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        const std::string what = error.what();
        EXPECT_NE(what.find("missing.cfg"), std::string::npos) << what;
        EXPECT_NE(what.find(error.code().message()), std::string::npos) << what;
    }
}

TEST(FileSystem, ExistingFileIsAnythingButAFolder) {
    test::TempFolder folder;
    fs::create_directory(folder / "folder.cfg");
    EXPECT_FALSE(IsExistingFile(folder / "folder.cfg"));
    EXPECT_TRUE(IsExistingFolder(folder / "folder.cfg"));
    EXPECT_TRUE(IsExistingFile(folder.Write("file.cfg", "")));
    EXPECT_FALSE(IsExistingFile(folder / "none"));
}

#ifdef _WIN32
// A second opener of the file, as another program would be.
HANDLE OpenElsewhere(const fs::path& path, DWORD access, DWORD share) {
    return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

TEST(WindowsShareModes, OthersMayReadButNotWriteWhileWeRead) {
    test::TempFolder folder;
    const fs::path list = folder.Write("match_sounds.cfg", "#\r\n");
    File ours = File::Open(list, FileAccess::ReadSharedForReading);
    const HANDLE reader = OpenElsewhere(list, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    ::CloseHandle(reader);
    const HANDLE writer = OpenElsewhere(list, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(WindowsShareModes, AppendFailsWhileAnotherProgramHoldsTheFile) {
    test::TempFolder folder;
    const fs::path list = folder.Write("match_sounds.cfg", "#\r\n");
    const HANDLE holder = OpenElsewhere(list, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    try {
        File::Open(list, FileAccess::AppendSharedForReading);
        ADD_FAILURE() << "opened for appending without write sharing";
    } catch (const FileSystemError& error) {
        EXPECT_EQ(error.code().value(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(error.code().message().empty());
    }
    ::CloseHandle(holder);
    EXPECT_EQ(test::ReadBytes(list), "#\r\n");
}

TEST(WindowsReplace, FailedReplaceKeepsTheTargetAndLeavesNoTemporaryFile) {
    test::TempFolder folder;
    const fs::path source = folder.Write("chant.wav", "new");
    const fs::path target = folder.Write("sounds\\fm_pl_1.wav", "old");
    // Open without delete sharing: MoveFileExW cannot replace the file meanwhile.
    const HANDLE holder = OpenElsewhere(target, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_THROW(CopyFileAtomically(source, target), FileSystemError);
    ::CloseHandle(holder);
    EXPECT_EQ(test::ReadBytes(target), "old");
    EXPECT_EQ(test::ListFolder(folder / "sounds"), "fm_pl_1.wav");
}
#endif

}  // namespace
}  // namespace stadivox
