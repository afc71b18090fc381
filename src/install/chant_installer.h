#pragma once

#include "install_views.h"

namespace stadivox {

// The confirm action of the ID dialog: turns the selected file, the ID and the chant kind into
// a chant file in the game's sounds folder and a chant line in its match-sounds list.
class ChantInstaller {
public:
    ChantInstaller(InstallContext context, WavEncoder& encoder)
        : context_(context), encoder_(encoder) {}

    // Every expected failure is shown as a message. A failure of the file system while a
    // copied WAV file is registered is thrown to the program's top-level error handling.
    void Button1Click();

    // While an MP3 file is decoded, the windows keep handling events, so the dialog can be
    // confirmed again; such a confirm is refused.
    bool IsEncoding() const { return encoding_; }

private:
    bool InstallWav(const std::string& source, const std::string& id);
    bool InstallMp3(const std::string& source, const std::string& id);

    InstallContext context_;
    WavEncoder& encoder_;
    bool encoding_ = false;
};

}  // namespace stadivox
