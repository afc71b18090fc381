#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace stadivox {

namespace fs = std::filesystem;

// Texts in the program are UTF-8; these convert at the edge to the platform's native paths
// (UTF-16 on Windows), so names outside the ANSI code page survive.
fs::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const fs::path& path);

// A failure of the file system: carries the system's error code, and what() names the
// operation, the path and the system's own message.
class FileSystemError : public std::system_error {
public:
    FileSystemError(std::error_code code, const std::string& operation, const fs::path& path);
};

// The error code of the last failed system call (errno, or GetLastError on Windows).
std::error_code LastSystemError();

// Anything that exists and is not a folder counts as a file.
bool IsExistingFile(const fs::path& path);
bool IsExistingFolder(const fs::path& path);

// Why a file that is to be read whole cannot be: empty for a regular file (or a link to one);
// otherwise a sentence naming the path. A pipe would block forever and a device such as
// /dev/zero never ends, so neither is ever opened for reading.
std::optional<std::string> WhyNotRegularFile(const fs::path& path);

// Whether the file is marked read-only (no write permission at all on POSIX, the read-only
// attribute on Windows) or cannot be written by this process.
bool IsReadOnlyFile(const fs::path& path);

// Gives `to` the bytes of `from`: a hard link where the file system has them, else a copy.
// `to` must not exist.
void LinkOrCopy(const fs::path& from, const fs::path& to);

// Makes a rename or removal in the folder durable: on POSIX the folder itself is flushed; on
// Windows the file calls write through already.
void SyncFolder(const fs::path& folder);

// What the platform marks as hidden: on Windows the hidden and system attributes, elsewhere a
// name starting with ".".
struct HiddenMarks {
    bool hidden = false;
    bool system = false;
};
HiddenMarks ReadHiddenMarks(const fs::path& path);

enum class FileAccess {
    // Others may read the file meanwhile, but not write it.
    ReadSharedForReading,
    AppendSharedForReading,
    // Fails when the file exists; nobody else may open it meanwhile.
    CreateNewExclusive,
    // Read and write an existing file in place; others may read it meanwhile.
    ReadWriteSharedForReading,
};

// An open file of the system, closed by its destructor. Every failure throws FileSystemError.
class File {
public:
    static File Open(const fs::path& path, FileAccess access);
    // A new file in `folder` with no name yet, for reading and writing; empty where the system
    // or the folder's file system has no such files.
    static std::optional<File> CreateUnnamed(const fs::path& folder);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opening for reading refuses anything but a regular file (a pipe, device or folder) at
    // once, without blocking on it.

    // Returns 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // Reads `size` bytes at an offset from the start, fewer only at the end of the file, without
    // moving where Read goes on.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
    // Writes every byte or throws.
    void Write(std::string_view bytes);
    // Writes at an offset from the start, without moving where Write goes on.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Makes what was written durable before the file is renamed or relied on.
    void FlushToDisk();
    // Asks the system to start writing what was written so far to the disk without waiting
    // for it, so that a later FlushToDisk finds little left to do. A hint only.
    void StartWriteback();
    // The same for the `length` bytes from `offset` only: cheap to ask after each piece.
    void StartWriteback(std::uint64_t offset, std::uint64_t length);
    std::uint64_t Size() const;
    // Gives a file made by CreateUnnamed the name `path`; fails when the name is taken.
    void GiveName(const fs::path& path);
    // Cuts the file back to `size` bytes; writing goes on at its end.
    void Truncate(std::uint64_t size);
    void Close();
    bool IsOpen() const { return handle_ != kNoHandle; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    File(std::intptr_t handle, fs::path path) : handle_(handle), path_(std::move(path)) {}

    std::intptr_t handle_ = kNoHandle;
    fs::path path_;
};

std::string ReadFileBytes(const fs::path& path);

// Renames `from` over `to`, replacing an existing `to` in one step, and makes the rename
// durable (a power cut afterwards finds `to` with the new bytes).
void RenameOver(const fs::path& from, const fs::path& to);

// Whether a name in a folder is one of the temporary names AtomicFileWriter gives
// ("~1a2b3c.tmp"): what an interrupted run may have left.
bool IsTemporaryFileName(std::string_view name);

// A fresh name of that kind in the target's folder (not yet taken when it was drawn).
fs::path TemporaryNameBeside(const fs::path& target);

// Writes a file under a temporary name in the target's folder and renames it over the target
// only on Commit, so a failure never destroys the previous file nor leaves a partial one.
// Where the system allows it (O_TMPFILE on Linux) the file has no name at all until Commit,
// so a killed run leaves nothing behind.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(fs::path target);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    File& file() { return file_; }
    void Commit();

private:
    fs::path target_;
    fs::path temporary_;  // empty while the file has no name
    File file_;
    bool committed_ = false;
};

void WriteFileAtomically(const fs::path& target, std::string_view bytes);
void CopyFileAtomically(const fs::path& source, const fs::path& target);

}  // namespace stadivox
