#pragma once

#include <windows.h>

#include <ostream>
#include <streambuf>
#include <string>

namespace stadivox::cli {

// Standard output or error of a Windows process as a stream of UTF-8 text. A console is given
// UTF-16 through WriteConsoleW, so names outside the console's code page show as they are; a
// pipe or a file receives the UTF-8 bytes unchanged, with "\n" line ends, as on Linux.
class ConsoleStreamBuffer final : public std::streambuf {
public:
    explicit ConsoleStreamBuffer(DWORD standardHandle);
    ConsoleStreamBuffer(const ConsoleStreamBuffer&) = delete;
    ConsoleStreamBuffer& operator=(const ConsoleStreamBuffer&) = delete;
    ~ConsoleStreamBuffer() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes what is pending up to the last whole UTF-8 character.
    void Write();

    HANDLE handle_;
    bool console_;
    std::string pending_;
};

class ConsoleStream final : public std::ostream {
public:
    explicit ConsoleStream(DWORD standardHandle)
        : std::ostream(&buffer_), buffer_(standardHandle) {}

private:
    ConsoleStreamBuffer buffer_;
};

}  // namespace stadivox::cli
