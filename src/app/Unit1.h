#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "audio_engine.h"
#include "browsing_widgets.h"
#include "encoding_progress.h"
#include "game_folder_lookup.h"
#include "install_views.h"
#include "language_texts.h"
#include "message_service.h"

namespace Ui {
class TForm1;
}

namespace stadivox {

class TForm2;

// What the main window needs from its surroundings; the program passes the real ones, tests
// their own folder, registry and answers to dialogs.
struct MainWindowEnvironment {
    fs::path programFolder;
    const GameRegistry* registry = nullptr;
    MessageService* messages = nullptr;
    FolderDialog* folderDialog = nullptr;
    // The credit label's source of chance; empty for a random one.
    std::function<int(int)> random;
};

// The main window: the browsing controls, the game folder, the play-on-click switch and the
// language switch. Created first at start-up, where it starts the audio engine, restores the
// settings, finds the game folder and loads the language; destroyed last, saving the settings.
class TForm1 final : public QWidget, public MainWindowView, public WavEncoder {
    Q_OBJECT
public:
    static constexpr int kLeft = 223;
    static constexpr int kTop = 117;
    static const char* const kCaption;
    static const char* const kCredit;

    explicit TForm1(MainWindowEnvironment environment);
    ~TForm1() override;

    // True when start-up failed and the program ends without showing the window.
    bool StartUpFailed() const { return startUpFailed_; }
    void SetIdDialog(TForm2* dialog) { Form2 = dialog; }

    // MainWindowView
    std::string GameFolderText() const override;
    std::string SelectedFilePath() const override;
    std::string GamePath() const override { return GamePath_; }

    // WavEncoder: decodes with the progress window shown.
    void EncodeToWav(const std::string& destination, const std::string& source) override;

    void LoadLanguage(bool russian);
    const LanguageTexts& texts() const { return LanguageTexts_; }
    audio::HSTREAM playChannel() const { return PlayChannel; }
    const audio::EncodingProgressDialog& progressDialog() const { return JvProgressDialog1; }
    // Sets the folder list's folder by the rules for a saved folder.
    void SetCurrentFolder(const std::string& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void JvFileListBox1Click();
    void JvFileListBox1DblClick();
    void CheckBox1Click();
    void rbut1Click();
    void rbut2Click();
    void ApplySettings();
    void ShowText(TextKey key, MessageIcon icon);

    std::unique_ptr<Ui::TForm1> ui_;
    MainWindowEnvironment environment_;
    TForm2* Form2 = nullptr;
    audio::EncodingProgressDialog JvProgressDialog1;

    std::string GamePath_;
    audio::HSTREAM PlayChannel = 0;
    LanguageTexts LanguageTexts_;
    bool engineStarted_ = false;
    bool startUpFailed_ = false;
    bool shown_ = false;
};

}  // namespace stadivox
