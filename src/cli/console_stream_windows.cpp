#include "cli/console_stream_windows.h"

#include <string_view>

namespace stadivox::cli {
namespace {

// Writes of a console are small; a pipe gets whole lines in few calls.
constexpr std::size_t kFlushSize = 4096;

// The length of the longest start of `text` that ends on a character boundary: a character
// split between two writes would reach the console as two replacement characters.
std::size_t WholeCharacters(std::string_view text) {
    std::size_t end = text.size();
    std::size_t back = 0;
    while (back < 4 && back < end &&
           (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) {
        ++back;
    }
    if (back == end) {
        return end;
    }
    const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? end - 1 - back : end;
}

}  // namespace

ConsoleStreamBuffer::ConsoleStreamBuffer(DWORD standardHandle)
    : handle_(::GetStdHandle(standardHandle)) {
    DWORD mode = 0;
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               ::GetConsoleMode(handle_, &mode) != FALSE;
}

ConsoleStreamBuffer::~ConsoleStreamBuffer() {
    Write();
    // A stray partial character at the very end still goes out, as bytes or a replacement.
    if (!pending_.empty()) {
        pending_ += '\n';
        Write();
    }
}

ConsoleStreamBuffer::int_type ConsoleStreamBuffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
    }
    return traits_type::not_eof(c);
}

std::streamsize ConsoleStreamBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= kFlushSize || pending_.find('\n') != std::string::npos) {
        Write();
    }
    return count;
}

int ConsoleStreamBuffer::sync() {
    Write();
    return 0;
}

void ConsoleStreamBuffer::Write() {
    const std::size_t whole = WholeCharacters(pending_);
    if (whole == 0 || handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    if (console_) {
        const int units =
            ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(),
                              units);
        ::WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(handle_, pending_.data(), static_cast<DWORD>(whole), &written, nullptr);
    }
    pending_.erase(0, whole);
}

}  // namespace stadivox::cli
