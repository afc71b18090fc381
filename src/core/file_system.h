#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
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
};

// An open file of the system, closed by its destructor. Every failure throws FileSystemError.
class File {
public:
    static File Open(const fs::path& path, FileAccess access);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Returns 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // Writes every byte or throws.
    void Write(std::string_view bytes);
    // Writes at an offset from the start, without moving where Write goes on.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Makes what was written durable before the file is renamed or relied on.
    void FlushToDisk();
    // Asks the system to start writing what was written so far to the disk without waiting
    // for it, so that a later FlushToDisk finds little left to do. A hint only.
    void StartWriteback();
    void Close();
    bool IsOpen() const { return handle_ != kNoHandle; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    File(std::intptr_t handle, fs::path path) : handle_(handle), path_(std::move(path)) {}

    std::intptr_t handle_ = kNoHandle;
    fs::path path_;
};

std::string ReadFileBytes(const fs::path& path);

// Renames `from` over `to`, replacing an existing `to` in one step.
void RenameOver(const fs::path& from, const fs::path& to);

// Writes a file under a temporary name in the target's folder and renames it over the target
// only on Commit, so a failure never destroys the previous file nor leaves a partial one.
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
    fs::path temporary_;
    File file_;
    bool committed_ = false;
};

void WriteFileAtomically(const fs::path& target, std::string_view bytes);
void CopyFileAtomically(const fs::path& source, const fs::path& target);

}  // namespace stadivox
