#include "core/file_system.h"

#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace stadivox {
namespace {

constexpr std::size_t kCopyBlockSize = 1 << 16;
constexpr int kTemporaryNameAttempts = 100;

// The name is short, so that a temporary file fits wherever its target's path fits within the
// platform's limit ("~1a2b3c.tmp" is no longer than "fm_pl_1.wav").
File CreateTemporaryBeside(const fs::path& target, fs::path* temporary) {
    // One generator per thread: batch installs write files from several threads at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0;; ++attempt) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(generator() & 0xFFFFFF));
        *temporary = target.parent_path() / PathFromUtf8(std::string("~") + suffix + ".tmp");
        try {
            return File::Open(*temporary, FileAccess::CreateNewExclusive);
        } catch (const FileSystemError& error) {
            if (error.code() != std::errc::file_exists || attempt == kTemporaryNameAttempts) {
                throw;
            }
        }
    }
}

}  // namespace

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

AtomicFileWriter::AtomicFileWriter(fs::path target)
    : target_(std::move(target)), file_(CreateTemporaryBeside(target_, &temporary_)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) {
        if (file_.IsOpen()) {
            try {
                file_.Close();
            } catch (const FileSystemError&) {
            }
        }
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

void AtomicFileWriter::Commit() {
    file_.FlushToDisk();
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
