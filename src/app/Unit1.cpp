#include "Unit1.h"

#include <QCheckBox>
#include <QDir>
#include <QRadioButton>

#include "Unit2.h"
#include "folder_listing.h"
#include "paths.h"
#include "settings.h"
#include "ui_Unit1.h"

namespace stadivox {
namespace {

QString ToText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Where the folder list starts before any setting moves it.
fs::path StartingFolder() {
#ifdef _WIN32
    return PathFromUtf8("C:\\");
#else
    return PathFromUtf8("/");
#endif
}

// Unchecks a radio button even when it is the checked one of its group, as the settings may
// ask for neither language button to be checked.
void SetRadioChecked(QRadioButton* button, bool checked) {
    if (!checked && button->isChecked()) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    } else {
        button->setChecked(checked);
    }
}

void SetColours(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(role == QPalette::Window);
}

}  // namespace

const char* const TForm1::kCaption = "Stadivox v.1.0  ( https://github.com/stadivox/stadivox )";
const char* const TForm1::kCredit = "Stadivox      github.com/stadivox/stadivox";

TForm1::TForm1(MainWindowEnvironment environment)
    : ui_(std::make_unique<Ui::TForm1>()), environment_(std::move(environment)) {
    ui_->setupUi(this);
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(656, 522);
    move(kLeft, kTop);
    setFont(WindowFont());
    SetColours(this, QPalette::Window, QColor(166, 202, 240));
    SetColours(ui_->JvFileListBox1, QPalette::Base, QColor(192, 192, 192));
    SetColours(ui_->JvFileListBox1, QPalette::Text, QColor(0, 0, 128));
    SetColours(ui_->lblable1, QPalette::WindowText, QColor(128, 128, 128));
    ui_->JvDirectoryListBox1->setIconSize(QSize(16, 16));
    ui_->JvFileListBox1->setIconSize(QSize(16, 16));

    ui_->lblable1->SetCaption(QString::fromUtf8(kCredit));
    ui_->lblable1->setText(QString::fromUtf8(kCredit));
    if (environment_.random) {
        ui_->lblable1->SetRandom(environment_.random);
    }
    ui_->JvDirectoryEdit1->SetFolderDialog(environment_.folderDialog);

    // The browsing controls work together: a move of the folder list reads the file list and
    // shows the folder's drive; choosing a drive moves the folder list to its root.
    connect(ui_->JvDirectoryListBox1, &DirectoryListBox::folderChanged, this,
            [this](const QString& folder) {
                ui_->JvFileListBox1->ReadFolder(folder);
                ui_->JvDriveCombo1->ShowDriveOf(folder);
            });
    connect(ui_->JvDriveCombo1, &DriveCombo::driveChosen, this, [this](const QString& root) {
        ui_->JvDirectoryListBox1->MoveTo(PathFromUtf8(root.toStdString()));
    });
    connect(ui_->JvFileListBox1, &FileListBox::fileClicked, this, &TForm1::JvFileListBox1Click);
    connect(ui_->JvFileListBox1, &FileListBox::fileDoubleClicked, this,
            &TForm1::JvFileListBox1DblClick);
    connect(ui_->CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(ui_->rbut1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            rbut1Click();
        }
    });
    connect(ui_->rbut2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            rbut2Click();
        }
    });

    ui_->JvDriveCombo1->Refresh();
    ui_->JvDirectoryListBox1->MoveTo(StartingFolder());
    FormCreate();
}

TForm1::~TForm1() {
    if (!startUpFailed_) {
        FormDestroy();
    }
}

void TForm1::FormCreate() {
    // No window of the program exists yet: these two boxes are not task-modal, and no
    // language has been loaded, so they show the built-in texts.
    const auto failStartUp = [this](TextKey key) {
        environment_.messages->Show(Message{
            key, LanguageTexts_[key], MessageIcon::Error, MessageModality::ApplicationModal, {}});
        startUpFailed_ = true;
    };
    if ((audio::BASS_GetVersion() >> 16) != 0x0204) {
        failStartUp(TextKey::ErrorDLL);
        return;
    }
    if (!audio::BASS_Init(-1, 44100, 0, reinterpret_cast<void*>(winId()), nullptr)) {
        failStartUp(TextKey::ErrorSound);
        return;
    }
    engineStarted_ = true;
    ApplySettings();
    if (GamePath_.empty()) {
        GamePath_ = FindGameFolder(*environment_.registry);
    }
    ui_->JvDirectoryEdit1->setText(ToText(GamePath_));
    LoadLanguage(!ui_->rbut1->isChecked());
}

void TForm1::ApplySettings() {
    const auto settings = LoadSettings(environment_.programFolder / PathFromUtf8(kSettingsFile));
    if (!settings) {
        return;
    }
    SetCurrentFolder(settings->defaultDir);
    GamePath_ = settings->fmPath;
    ui_->CheckBox1->setChecked(settings->playSample);
    SetRadioChecked(ui_->rbut1, settings->english);
    SetRadioChecked(ui_->rbut2, settings->russian);
}

void TForm1::SetCurrentFolder(const std::string& folder) {
    const QString current = ui_->JvDirectoryListBox1->currentFolder();
    if (folder.empty() || ToText(folder) == current || !IsAbsoluteFolderText(folder)) {
        return;
    }
    if (!ui_->JvDirectoryListBox1->MoveTo(PathFromUtf8(folder))) {
        std::error_code error;
        ui_->JvDirectoryListBox1->MoveTo(fs::current_path(error));
    }
}

void TForm1::FormDestroy() {
    Settings settings;
    settings.defaultDir = ui_->JvDirectoryListBox1->currentFolder().toStdString();
    settings.fmPath = GameFolderText();
    settings.playSample = ui_->CheckBox1->isChecked();
    settings.english = ui_->rbut1->isChecked();
    settings.russian = ui_->rbut2->isChecked();
    const fs::path file = environment_.programFolder / PathFromUtf8(kSettingsFile);
    try {
        SaveSettings(file, settings);
    } catch (const FileSystemError&) {
        environment_.messages->Show(
            Message{std::nullopt, "Unable to write to " + Utf8FromPath(file) + ".",
                    MessageIcon::Error, MessageModality::TaskModal, "Stadivox"});
        return;
    }
    if (engineStarted_) {
        audio::BASS_Free();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    ui_->lblable1->Start();
}

std::string TForm1::GameFolderText() const {
    return ui_->JvDirectoryEdit1->text().toStdString();
}

std::string TForm1::SelectedFilePath() const {
    return ui_->JvFileListBox1->SelectedFilePath().toStdString();
}

void TForm1::EncodeToWav(const std::string& destination, const std::string& source) {
    audio::EncodeToWav(destination, source, JvProgressDialog1);
}

void TForm1::LoadLanguage(bool russian) {
    LanguageTexts_ = LoadLanguageTexts(LanguageFilePath(environment_.programFolder, russian));
    ui_->Label1->setText(ToText(LanguageTexts_[TextKey::PathFM]));
    ui_->Label1->adjustSize();
    ui_->CheckBox1->setText(ToText(LanguageTexts_[TextKey::PlaySample]));
    if (Form2 != nullptr) {
        Form2->SetCaptions(LanguageTexts_);
    }
}

void TForm1::rbut1Click() {
    LoadLanguage(false);
}
void TForm1::rbut2Click() {
    LoadLanguage(true);
}

void TForm1::JvFileListBox1Click() {
    if (!ui_->CheckBox1->isChecked()) {
        return;
    }
    audio::BASS_StreamFree(PlayChannel);
    const std::string path = SelectedFilePath();
    PlayChannel = audio::BASS_StreamCreateFile(false, path.c_str(), 0, 0, 0);
    audio::BASS_ChannelPlay(PlayChannel, true);
}

void TForm1::CheckBox1Click() {
    if (!ui_->CheckBox1->isChecked()) {
        audio::BASS_StreamFree(PlayChannel);
    }
}

void TForm1::JvFileListBox1DblClick() {
    GamePath_ = GameFolderText();
    // The folder text must name a folder; an empty one names none.
    if (GamePath_.empty()) {
        ShowText(TextKey::ErrorPathFM, MessageIcon::Warning);
        return;
    }
    GamePath_ = WithTrailingSeparator(GamePath_);
    if (!IsExistingFolder(PathFromUtf8(GamePath_))) {
        ShowText(TextKey::ErrorPathFM, MessageIcon::Warning);
        return;
    }
    GamePath_ += kSoundsFolder;
    const fs::path sounds = PathFromUtf8(GamePath_);
    if (!IsExistingFolder(sounds)) {
        std::error_code ignored;
        fs::create_directories(sounds, ignored);
    }
    if (IsExistingFolder(sounds)) {
        Form2->exec();
    } else {
        ShowText(TextKey::ErrorCreateDir, MessageIcon::Error);
    }
}

void TForm1::ShowText(TextKey key, MessageIcon icon) {
    stadivox::ShowText(*environment_.messages, LanguageTexts_, key, icon);
}

}  // namespace stadivox
