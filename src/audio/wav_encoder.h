#pragma once

#include <stdexcept>
#include <string>

namespace stadivox::audio {

// Shows the progress of one encoding. The encoder shows it, moves it after every block and
// hides it at the end, letting the windows handle their pending events meanwhile.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // Opens a fresh progress window at 0 and returns at once.
    virtual void ShowWithoutWaiting() = 0;
    // Values above 100 leave the bar full.
    virtual void SetPosition(int percent) = 0;
    // Closes the window and lets the windows handle their pending events once.
    virtual void Hide() = 0;
    virtual void ProcessPendingEvents() = 0;
};

class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes `source` into a PCM WAV file at `destination` (UTF-8 paths) in 10000-byte blocks.
// The file is written under a temporary name beside the destination and replaces it only when
// complete, so any failure (a source without audio, a decoding or write error, an output too
// large for the header's 32-bit sizes) throws and leaves an existing file untouched.
void EncodeToWav(const std::string& destination, const std::string& source,
                 ProgressDisplay& progress);

}  // namespace stadivox::audio
