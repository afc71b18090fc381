#include "core/file_system.h"

#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace stadivox {
namespace {

constexpr std::size_t kCopyBlockSize = 1 << 16;
constexpr int kTemporaryNameAttempts = 100;

File CreateTemporaryBeside(const fs::path& target, fs::path* temporary) {
    for (int attempt = 0;; ++attempt) {
        *temporary = TemporaryNameBeside(target);
        try {
            return File::Open(*temporary, FileAccess::CreateNewExclusive);
        } catch (const FileSystemError& error) {
            if (error.code() != std::errc::file_exists || attempt == kTemporaryNameAttempts) {
                throw;
            }
        }
    }
}

// An unnamed file where the system has them, else a named temporary one.
File CreateWorkFileBeside(const fs::path& target, fs::path* temporary) {
    temporary->clear();
    if (auto unnamed = File::CreateUnnamed(target.parent_path())) {
        return std::move(*unnamed);
    }
    return CreateTemporaryBeside(target, temporary);
}

}  // namespace

// The name is short, so that a temporary file fits wherever its target's path fits within the
// platform's limit ("~1a2b3c.tmp" is no longer than "fm_pl_1.wav").
fs::path TemporaryNameBeside(const fs::path& target) {
    // One generator per thread: batch installs write files from several threads at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(generator() & 0xFFFFFF));
    return target.parent_path() / PathFromUtf8(std::string("~") + suffix + ".tmp");
}

fs::path PathFromUtf8(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

FileSystemError::FileSystemError(std::error_code code, const std::string& operation,
                                 const fs::path& path)
    : std::system_error(code, operation + " " + Utf8FromPath(path)) {}

bool IsExistingFile(const fs::path& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool IsExistingFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) {
            try {
                Close();
            } catch (const FileSystemError&) {
            }
        }
        handle_ = std::exchange(other.handle_, kNoHandle);
        path_ = std::move(other.path_);
    }
    return *this;
}

File::~File() {
    if (IsOpen()) {
        try {
            Close();
        } catch (const FileSystemError&) {
            // A destructor cannot report; callers that care call Close themselves.
        }
    }
}

std::string ReadFileBytes(const fs::path& path) {
    File file = File::Open(path, FileAccess::ReadSharedForReading);
    std::string bytes;
    std::vector<char> block(kCopyBlockSize);
    while (const std::size_t count = file.Read(block.data(), block.size())) {
        bytes.append(block.data(), count);
    }
    file.Close();
    return bytes;
}

bool IsTemporaryFileName(std::string_view name) {
    constexpr std::string_view kHex = "0123456789abcdef";
    return name.size() == 11 && name.starts_with('~') && name.ends_with(".tmp") &&
           name.substr(1, 6).find_first_not_of(kHex) == std::string_view::npos;
}

std::optional<std::string> WhyNotRegularFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        return FileSystemError(error, "Cannot read", path).what();
    }
    if (fs::is_regular_file(status)) {
        return std::nullopt;
    }
    const char* what = fs::is_directory(status) ? "a folder"
                       : fs::is_fifo(status)    ? "a pipe"
                       : fs::is_character_file(status) || fs::is_block_file(status)
                           ? "a device"
                           : "no regular file";
    return "Not read, for it is " + std::string(what) + ", not a file: " + Utf8FromPath(path);
}

void LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (!error) {
        return;
    }
    if (error == std::errc::file_exists || error == std::errc::no_such_file_or_directory) {
        throw FileSystemError(error, "Cannot keep a copy of", from);
    }
    // No hard links on this file system (or across two): a copy, made durable as a link is.
    AtomicFileWriter writer(to);
    File input = File::Open(from, FileAccess::ReadSharedForReading);
    std::vector<char> block(kCopyBlockSize);
    while (const std::size_t count = input.Read(block.data(), block.size())) {
        writer.file().Write(std::string_view(block.data(), count));
    }
    input.Close();
    writer.Commit();
}

AtomicFileWriter::AtomicFileWriter(fs::path target)
    : target_(std::move(target)), file_(CreateWorkFileBeside(target_, &temporary_)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) {
        if (file_.IsOpen()) {
            try {
                file_.Close();
            } catch (const FileSystemError&) {
            }
        }
        if (!temporary_.empty()) {
            std::error_code ignored;
            fs::remove(temporary_, ignored);
        }
    }
}

void AtomicFileWriter::Commit() {
    file_.FlushToDisk();
    if (temporary_.empty()) {
        // The unnamed file gets a temporary name only for the moment before the rename: a link
        // cannot replace an existing file.
        for (int attempt = 0;; ++attempt) {
            const fs::path name = TemporaryNameBeside(target_);
            try {
                file_.GiveName(name);
                temporary_ = name;
                break;
            } catch (const FileSystemError& error) {
                if (error.code() != std::errc::file_exists || attempt == kTemporaryNameAttempts) {
                    throw;
                }
            }
        }
    }
    file_.Close();
    RenameOver(temporary_, target_);
    committed_ = true;
}

void WriteFileAtomically(const fs::path& target, std::string_view bytes) {
    AtomicFileWriter writer(target);
    writer.file().Write(bytes);
    writer.Commit();
}

void CopyFileAtomically(const fs::path& source, const fs::path& target) {
    File input = File::Open(source, FileAccess::ReadSharedForReading);
    AtomicFileWriter writer(target);
    std::vector<char> block(kCopyBlockSize);
    while (const std::size_t count = input.Read(block.data(), block.size())) {
        writer.file().Write(std::string_view(block.data(), count));
    }
    input.Close();
    writer.Commit();
}

}  // namespace stadivox
