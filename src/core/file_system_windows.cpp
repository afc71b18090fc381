// The Windows side of the file system calls: UTF-16 paths, share modes, and MoveFileExW for
// replacing a file in one step.
#include <windows.h>

#include <utility>

#include "core/file_system.h"
#include "core/windows_error.h"

namespace stadivox {
namespace {

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::error_code LastSystemError() {
    return {static_cast<int>(::GetLastError()), WindowsErrorCategory()};
}

HiddenMarks ReadHiddenMarks(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    return {(attributes & FILE_ATTRIBUTE_HIDDEN) != 0, (attributes & FILE_ATTRIBUTE_SYSTEM) != 0};
}

File File::Open(const fs::path& path, FileAccess access) {
    DWORD desiredAccess = GENERIC_READ;
    DWORD share = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (access) {
        case FileAccess::ReadSharedForReading:
            break;
        case FileAccess::AppendSharedForReading:
            // Write access, not append-only access: a failed append is cut back off again.
            desiredAccess = GENERIC_WRITE;
            break;
        case FileAccess::CreateNewExclusive:
            desiredAccess = GENERIC_READ | GENERIC_WRITE;
            share = 0;
            disposition = CREATE_NEW;
            break;
        case FileAccess::ReadWriteSharedForReading:
            desiredAccess = GENERIC_READ | GENERIC_WRITE;
            break;
    }
    HANDLE handle = ::CreateFileW(path.c_str(), desiredAccess, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    // Readers share the file for reading only, so a writer (under the game's lock) meets a
    // sharing violation while another program reads the list; a read takes milliseconds, so the
    // writer waits a little for it instead of failing.
    for (int wait = 0; handle == INVALID_HANDLE_VALUE && (desiredAccess & GENERIC_WRITE) != 0 &&
                       ::GetLastError() == ERROR_SHARING_VIOLATION && wait < 100;
         ++wait) {
        ::Sleep(10);
        handle = ::CreateFileW(path.c_str(), desiredAccess, share, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
        throw FileSystemError(LastSystemError(), "Cannot open", path);
    }
    File file(reinterpret_cast<std::intptr_t>(handle), path);
    if (access == FileAccess::AppendSharedForReading &&
        !::SetFilePointerEx(handle, LARGE_INTEGER{}, nullptr, FILE_END)) {
        throw FileSystemError(LastSystemError(), "Cannot open", path);
    }
    // A named pipe or a device such as CON or NUL is no file to read whole.
    if (access == FileAccess::ReadSharedForReading && ::GetFileType(handle) != FILE_TYPE_DISK) {
        throw FileSystemError(std::error_code(ERROR_INVALID_PARAMETER, WindowsErrorCategory()),
                              "Not a file (a pipe or device), not read:", path);
    }
    return file;
}

std::optional<File> File::CreateUnnamed(const fs::path&) {
    // Windows has no unnamed files; a named temporary file stands in.
    return std::nullopt;
}

void File::GiveName(const fs::path& path) {
    throw FileSystemError(std::error_code(ERROR_NOT_SUPPORTED, WindowsErrorCategory()),
                          "Cannot name", path);
}

std::uint64_t File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Native(handle_), &size)) {
        throw FileSystemError(LastSystemError(), "Cannot read the size of", path_);
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

void File::Truncate(std::uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(Native(handle_), at, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(Native(handle_))) {
        throw FileSystemError(LastSystemError(), "Cannot cut back", path_);
    }
}

std::size_t File::Read(char* buffer, std::size_t size) {
    DWORD count = 0;
    const DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    if (!::ReadFile(Native(handle_), buffer, wanted, &count, nullptr)) {
        throw FileSystemError(LastSystemError(), "Cannot read", path_);
    }
    return count;
}

std::size_t File::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    // A positioned read moves the file pointer; put it back where Read goes on.
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(Native(handle_), LARGE_INTEGER{}, &here, FILE_CURRENT)) {
        throw FileSystemError(LastSystemError(), "Cannot read", path_);
    }
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD count = 0;
        const std::size_t left = size - done;
        const DWORD wanted = left > MAXDWORD ? MAXDWORD : static_cast<DWORD>(left);
        if (!::ReadFile(Native(handle_), buffer + done, wanted, &count, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            throw FileSystemError(LastSystemError(), "Cannot read", path_);
        }
        if (count == 0) {
            break;
        }
        done += count;
    }
    if (!::SetFilePointerEx(Native(handle_), here, nullptr, FILE_BEGIN)) {
        throw FileSystemError(LastSystemError(), "Cannot read", path_);
    }
    return done;
}

void File::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD count = 0;
        const DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
        if (!::WriteFile(Native(handle_), bytes.data(), wanted, &count, nullptr)) {
            throw FileSystemError(LastSystemError(), "Cannot write", path_);
        }
        bytes.remove_prefix(count);
    }
}

void File::WriteAt(std::uint64_t offset, std::string_view bytes) {
    // A positioned write moves the file pointer; put it back where Write goes on.
    LARGE_INTEGER here{};
    if (!::SetFilePointerEx(Native(handle_), LARGE_INTEGER{}, &here, FILE_CURRENT)) {
        throw FileSystemError(LastSystemError(), "Cannot write", path_);
    }
    while (!bytes.empty()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD count = 0;
        const DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
        if (!::WriteFile(Native(handle_), bytes.data(), wanted, &count, &at)) {
            throw FileSystemError(LastSystemError(), "Cannot write", path_);
        }
        bytes.remove_prefix(count);
        offset += count;
    }
    if (!::SetFilePointerEx(Native(handle_), here, nullptr, FILE_BEGIN)) {
        throw FileSystemError(LastSystemError(), "Cannot write", path_);
    }
}

void File::FlushToDisk() {
    if (!::FlushFileBuffers(Native(handle_))) {
        throw FileSystemError(LastSystemError(), "Cannot flush", path_);
    }
}

void File::StartWriteback() {
    // Windows writes cached data back on its own schedule; FlushFileBuffers waits for the rest.
}

void File::StartWriteback(std::uint64_t, std::uint64_t) {}

void File::Close() {
    const HANDLE handle = Native(std::exchange(handle_, kNoHandle));
    if (!::CloseHandle(handle)) {
        throw FileSystemError(LastSystemError(), "Cannot close", path_);
    }
}

void SyncFolder(const fs::path&) {
    // MOVEFILE_WRITE_THROUGH and DeleteFileW return once the change is on the disk.
}

bool IsReadOnlyFile(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void RenameOver(const fs::path& from, const fs::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw FileSystemError(LastSystemError(), "Cannot replace", to);
    }
}

}  // namespace stadivox
