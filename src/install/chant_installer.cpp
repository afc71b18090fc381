#include "chant_installer.h"

#include <exception>

#include "file_system.h"
#include "match_sounds.h"
#include "paths.h"

namespace stadivox {
namespace {

// Extensions are compared byte for byte: "song.WAV" takes neither branch.
constexpr std::string_view kWavExtension = ".wav";
constexpr std::string_view kMp3Extension = ".mp3";

class EncodingGuard {
public:
    explicit EncodingGuard(bool& flag) : flag_(flag) { flag_ = true; }
    EncodingGuard(const EncodingGuard&) = delete;
    EncodingGuard& operator=(const EncodingGuard&) = delete;
    ~EncodingGuard() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

void ChantInstaller::Button1Click() {
    if (encoding_) {
        return;
    }
    const std::string id = context_.dialog.IdText();
    if (id.empty()) {
        ShowText(context_.messages, context_.texts, TextKey::IDNIL, MessageIcon::Information);
        return;
    }

    const std::string listText = MatchSoundsListPath(context_.mainWindow.GameFolderText());
    if (ExceedsPathLimit(listText) || !IsExistingFile(PathFromUtf8(listText))) {
        ShowText(context_.messages, context_.texts, TextKey::ErrorFile, MessageIcon::Information);
        context_.dialog.Close();
        return;
    }

    const std::string source = context_.mainWindow.SelectedFilePath();
    const std::string_view extension = ExtensionOf(source);
    if (extension == kWavExtension) {
        if (!InstallWav(source, id)) {
            return;
        }
    } else if (extension == kMp3Extension) {
        if (!InstallMp3(source, id)) {
            return;
        }
    }

    context_.dialog.ClearAndFocusId();
    context_.dialog.Close();
}

bool ChantInstaller::InstallWav(const std::string& source, const std::string& id) {
    const ChantKind kind = context_.dialog.SelectedChantKind();
    const std::string destination = context_.mainWindow.GamePath() + ChantFileName(kind, id);
    try {
        CopyFileAtomically(PathFromUtf8(source), PathFromUtf8(destination));
    } catch (const std::system_error&) {
        ShowText(context_.messages, context_.texts, TextKey::ErrorCopy, MessageIcon::Error);
        return false;
    }
    AddMatchSound(ChantLine(kind, id), context_);
    return true;
}

bool ChantInstaller::InstallMp3(const std::string& source, const std::string& id) {
    try {
        const ChantKind kind = context_.dialog.SelectedChantKind();
        const std::string destination = context_.mainWindow.GamePath() + ChantFileName(kind, id);
        {
            EncodingGuard guard(encoding_);
            encoder_.EncodeToWav(destination, source);
        }
        AddMatchSound(ChantLine(kind, id), context_);
        return true;
    } catch (const std::exception&) {
        ShowText(context_.messages, context_.texts, TextKey::ErrorToWaw, MessageIcon::Error);
        return false;
    }
}

}  // namespace stadivox
