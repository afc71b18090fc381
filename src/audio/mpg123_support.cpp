/*
 * Sets libmpg123 up once per process and limits a handle's output to signed 16-bit samples.
 */
#include "audio/mpg123_support.h"

namespace stadivox::audio {

bool InitialiseMpg123Once() {
    // The first result stands for later calls, so a failure is not retried.
    static const bool initialised = mpg123_init() == MPG123_OK;
    return initialised;
}

bool PinSigned16Output(mpg123_handle* handle) {
    // mpg123_format only adds to the accepted formats, so the defaults must go first.
    if (mpg123_format_none(handle) != MPG123_OK) {
        return false;
    }
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) {
        if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
            MPG123_OK) {
            return false;
        }
    }
    return true;
}

}  // namespace stadivox::audio
