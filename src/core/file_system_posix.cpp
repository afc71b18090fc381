// The POSIX side of the file system calls. Linux has no share modes: the sharing that
// FileAccess asks for needs nothing here.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "core/file_system.h"

namespace stadivox {
namespace {

int OpenFlags(FileAccess access) {
    switch (access) {
        case FileAccess::ReadSharedForReading:
            return O_RDONLY | O_CLOEXEC;
        case FileAccess::AppendSharedForReading:
            return O_WRONLY | O_APPEND | O_CLOEXEC;
        case FileAccess::CreateNewExclusive:
            return O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
        case FileAccess::ReadWriteSharedForReading:
            return O_RDWR | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

}  // namespace

std::error_code LastSystemError() {
    return {errno, std::generic_category()};
}

HiddenMarks ReadHiddenMarks(const fs::path& path) {
    return {path.filename().string().starts_with('.'), false};
}

File File::Open(const fs::path& path, FileAccess access) {
    int fd = -1;
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int flags =
        OpenFlags(access) | (access == FileAccess::ReadSharedForReading ? O_NONBLOCK : 0);
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw FileSystemError(LastSystemError(), "Cannot open", path);
    }
    File file(fd, path);
    if (access == FileAccess::ReadSharedForReading) {
        struct stat facts {};
        if (::fstat(fd, &facts) != 0) {
            throw FileSystemError(LastSystemError(), "Cannot open", path);
        }
        if (S_ISDIR(facts.st_mode)) {
            throw FileSystemError(std::make_error_code(std::errc::is_a_directory), "Cannot read",
                                  path);
        }
        if (!S_ISREG(facts.st_mode)) {
            // A pipe or a device (/dev/zero never ends): refused at once.
            throw FileSystemError(std::make_error_code(std::errc::invalid_argument),
                                  "Not a file (a pipe or device), not read:", path);
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return file;
}

std::optional<File> File::CreateUnnamed(const fs::path& folder) {
#if defined(__linux__) && defined(O_TMPFILE)
    int fd = -1;
    do {
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        return File(fd, folder);
    }
#else
    static_cast<void>(folder);
#endif
    return std::nullopt;
}

void File::GiveName(const fs::path& path) {
#ifdef __linux__
    // linkat with AT_EMPTY_PATH needs a privilege; the descriptor's /proc link does not.
    const std::string self = "/proc/self/fd/" + std::to_string(handle_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        throw FileSystemError(LastSystemError(), "Cannot name", path);
    }
    path_ = path;
#else
    // Only CreateUnnamed makes a file without a name, and only on Linux.
    throw FileSystemError(std::make_error_code(std::errc::operation_not_supported), "Cannot name",
                          path);
#endif
}

std::uint64_t File::Size() const {
    struct stat facts {};
    if (::fstat(static_cast<int>(handle_), &facts) != 0) {
        throw FileSystemError(LastSystemError(), "Cannot read the size of", path_);
    }
    return static_cast<std::uint64_t>(facts.st_size);
}

void File::Truncate(std::uint64_t size) {
    int result = 0;
    do {
        result = ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throw FileSystemError(LastSystemError(), "Cannot cut back", path_);
    }
}

std::size_t File::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(handle_), buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            throw FileSystemError(LastSystemError(), "Cannot read", path_);
        }
    }
}

std::size_t File::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::pread(static_cast<int>(handle_), buffer + done, size - done,
                                      static_cast<off_t>(offset + done));
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(LastSystemError(), "Cannot read", path_);
        }
        done += static_cast<std::size_t>(count);
    }
    return done;
}

void File::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(LastSystemError(), "Cannot write", path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void File::WriteAt(std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(),
                                       static_cast<off_t>(offset));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileSystemError(LastSystemError(), "Cannot write", path_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
        offset += static_cast<std::uint64_t>(count);
    }
}

void File::FlushToDisk() {
    if (::fsync(static_cast<int>(handle_)) != 0 && errno != EINVAL) {
        throw FileSystemError(LastSystemError(), "Cannot flush", path_);
    }
}

void File::StartWriteback() {
#ifdef __linux__
    // Offset 0 and length 0: the whole file; pages already on their way are skipped.
    ::sync_file_range(static_cast<int>(handle_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void File::StartWriteback(std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
    ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(offset),
                      static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset;
    (void)length;
#endif
}

void File::Close() {
    const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
    // After close() fails on Linux the descriptor is gone all the same: never retry it.
    if (::close(fd) != 0 && errno != EINTR) {
        throw FileSystemError(LastSystemError(), "Cannot close", path_);
    }
}

void RenameOver(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        throw FileSystemError(LastSystemError(), "Cannot replace", to);
    }
    SyncFolder(to.parent_path());
}

void SyncFolder(const fs::path& folder) {
    // The new name lives in the folder's own blocks: without this a power cut may bring back
    // the old file, or no file at all, however durable the file's bytes were.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw FileSystemError(LastSystemError(), "Cannot open the folder", folder);
    }
    const int result = ::fsync(fd);
    const std::error_code error = LastSystemError();
    ::close(fd);
    // Some file systems cannot flush a folder (EINVAL); their renames are as durable as it gets.
    if (result != 0 && error != std::errc::invalid_argument) {
        throw FileSystemError(error, "Cannot flush the folder", folder);
    }
}

bool IsReadOnlyFile(const fs::path& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0) {
        return false;
    }
    // No write right for anyone is a file marked read-only, which even root leaves alone.
    return (facts.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

}  // namespace stadivox
