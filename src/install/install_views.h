#pragma once

#include <string>

#include "chant.h"
#include "language_texts.h"
#include "message_service.h"

namespace stadivox {

// What the installation reads from the main window. Texts are UTF-8.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    // The text of the game folder edit as it stands now.
    virtual std::string GameFolderText() const = 0;
    // The full path of the file selected in the file list; empty when none is selected.
    virtual std::string SelectedFilePath() const = 0;
    // The sounds folder path prepared by the double click, ending in a separator.
    virtual std::string GamePath() const = 0;
};

// What the installation reads from and does to the ID dialog.
class IdDialogView {
public:
    virtual ~IdDialogView() = default;
    virtual std::string IdText() const = 0;
    virtual ChantKind SelectedChantKind() const = 0;
    virtual void ClearAndFocusId() = 0;
    // The ordinary close, which runs the dialog's own close handling.
    virtual void Close() = 0;
};

// Decodes an audio file into a PCM WAV file; throws on any failure.
class WavEncoder {
public:
    virtual ~WavEncoder() = default;
    virtual void EncodeToWav(const std::string& destination, const std::string& source) = 0;
};

struct InstallContext {
    MainWindowView& mainWindow;
    IdDialogView& dialog;
    MessageService& messages;
    const LanguageTexts& texts;
};

}  // namespace stadivox
