#pragma once

#include <mpg123.h>

#include <memory>

// What every libmpg123 handle of the program shares: its ownership, the library set up once,
// and signed 16-bit output at the stream's own rate and channels.
namespace stadivox::audio {

struct Mpg123HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        if (handle != nullptr) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, Mpg123HandleDeleter>;

bool InitialiseMpg123Once();

// Signed 16-bit at every rate, mono or stereo: the decoder's own rate and channels.
bool PinSigned16Output(mpg123_handle* handle);

}  // namespace stadivox::audio
