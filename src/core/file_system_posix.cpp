// The POSIX side of the file system calls. Linux has no share modes: the sharing that
// FileAccess asks for needs nothing here.
#include <fcntl.h>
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
    do {
        fd = ::open(path.c_str(), OpenFlags(access), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw FileSystemError(LastSystemError(), "Cannot open", path);
    }
    // open() succeeds on a folder for reading; reading it then fails with EISDIR, which is
    // the right error for the caller to see.
    return File(fd, path);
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
}

}  // namespace stadivox
