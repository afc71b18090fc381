#include "gui/main_window.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include "app/chant_texts.h"
#include "app/drives.h"
#include "app/dropped_batch.h"
#include "app/folder_listing.h"
#include "app/game_menu.h"
#include "app/install_feedback.h"
#include "app/window_levelling.h"
#include "app/window_texts.h"
#include "core/game_folder.h"
#include "core/install_many.h"
#include "gui/batch_install.h"
#include "gui/chant_id_dialog.h"
#include "gui/chant_shaping_window.h"
#include "gui/chants_window.h"
#include "gui/shown_text.h"
#include "ui_main_window.h"

namespace stadivox::qt {
namespace {

constexpr int kLeft = 223;
constexpr int kTop = 117;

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

// A dropped file's path as stored on disk: on Linux the URL's percent-encoded bytes, which keep
// names that are not UTF-8 (QUrl::toLocalFile would replace them).
fs::path LocalPath(const QUrl& url) {
#ifdef _WIN32
    return PathFromUtf8(url.toLocalFile().toStdString());
#else
    return PathFromUtf8(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
#endif
}

void SetColours(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(role == QPalette::Window);
}

}  // namespace

const char* const MainWindow::kCaption = kMainWindowCaption;
const char* const MainWindow::kCredit = kCreditText;

MainWindow::MainWindow(MainWindowEnvironment environment, const StartUpState& start,
                       audio::PreviewPlayer& player)
    : ui_(std::make_unique<Ui::MainWindow>()),
      environment_(std::move(environment)),
      player_(player) {
    ui_->setupUi(this);
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    move(kLeft, kTop);
    setFont(WindowFont());
    SetColours(this, QPalette::Window, QColor(166, 202, 240));
    SetColours(ui_->fileList, QPalette::Base, QColor(192, 192, 192));
    SetColours(ui_->fileList, QPalette::Text, QColor(0, 0, 128));
    SetColours(ui_->creditLabel, QPalette::WindowText, QColor(128, 128, 128));
    ui_->folderList->setIconSize(QSize(16, 16));
    ui_->fileList->setIconSize(QSize(16, 16));

    ui_->creditLabel->SetCaption(QString::fromUtf8(kCredit));
    ui_->creditLabel->setText(QString::fromUtf8(kCredit));
    if (environment_.random) {
        ui_->creditLabel->SetRandom(environment_.random);
    }
    ui_->gameFolderEdit->SetFolderDialog(environment_.folderDialog);
    setAcceptDrops(true);

    // The browsing controls work together: a move of the folder list reads the file list and
    // shows the folder's drive; choosing a drive moves the folder list to its root.
    connect(ui_->folderList, &FolderList::folderChanged, this, [this](const std::string& folder) {
        ui_->fileList->ReadFolder(folder);
        ui_->driveCombo->ShowDriveOf(folder);
    });
    connect(ui_->driveCombo, &DriveCombo::driveChosen, this, [this](const std::string& root) {
        ui_->folderList->MoveTo(PathFromUtf8(FolderOfDrive(root)));
    });
    ui_->driveCombo->Refresh();
    ui_->folderList->MoveTo(StartingFolder());
    ApplyStartUpState(start);

    connect(ui_->fileList, &FileList::fileClicked, this, &MainWindow::PreviewSelectedFile);
    connect(ui_->fileList, &FileList::fileDoubleClicked, this,
            [this] { AskForIdAndInstall(ui_->fileList->SelectedFilePath()); });
    connect(ui_->fileList, &FileList::fileMenuRequested, this, &MainWindow::ShowFileMenu);
    connect(ui_->chantsButton, &QPushButton::clicked, this, &MainWindow::ShowChants);
    connect(ui_->gamesButton, &QPushButton::clicked, this, &MainWindow::ChooseFoundGame);
    connect(ui_->playOnClickCheck, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked) {
            player_.Stop();
        }
    });
    connect(ui_->englishRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            LoadLanguage(false);
        }
    });
    connect(ui_->russianRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            LoadLanguage(true);
        }
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::ApplyStartUpState(const StartUpState& start) {
    if (start.savedFolder) {
        MoveToSavedFolder(*start.savedFolder);
        ui_->playOnClickCheck->setChecked(start.playOnClick);
        SetRadioChecked(ui_->englishRadio, start.english);
        SetRadioChecked(ui_->russianRadio, start.russian);
    }
    ui_->gameFolderEdit->setText(ToText(start.gameFolder));
    loudness_ = start.loudness;
    LoadLanguage(start.UsesRussianTexts());
}

void MainWindow::MoveToSavedFolder(const std::string& folder) {
    if (!SavedFolderMovesList(folder, ui_->folderList->currentFolder())) {
        return;
    }
    if (!ui_->folderList->MoveTo(PathFromUtf8(folder))) {
        std::error_code error;
        ui_->folderList->MoveTo(fs::current_path(error));
    }
}

Settings MainWindow::EndState() const {
    Settings settings;
    settings.savedFolder = ui_->folderList->currentFolder();
    settings.gameFolder = ui_->gameFolderEdit->text().toStdString();
    settings.playOnClick = ui_->playOnClickCheck->isChecked();
    settings.english = ui_->englishRadio->isChecked();
    settings.russian = ui_->russianRadio->isChecked();
    settings.loudness = loudness_;
    return settings;
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        ui_->creditLabel->Start();
    }
}

void MainWindow::LoadLanguage(bool russian) {
    texts_ = LoadLanguageTexts(LanguageFilePath(environment_.programFolder, russian));
    ui_->gameFolderLabel->setText(ToText(texts_[TextKey::GameFolderLabel]));
    ui_->gameFolderLabel->adjustSize();
    ui_->playOnClickCheck->setText(ToText(texts_[TextKey::PlayOnClickLabel]));
    ui_->chantsButton->setText(ToText(texts_[TextKey::ChantsButton]));
    ui_->gamesButton->setText(ToText(texts_[TextKey::GamesFound]));
    emit languageChanged(texts_);
}

void MainWindow::PreviewSelectedFile() {
    if (ui_->playOnClickCheck->isChecked()) {
        player_.Play(ui_->fileList->SelectedFilePath());
    }
}

void MainWindow::AskForIdAndInstall(const std::string& source) {
    const auto game = PrepareSoundsFolder(ui_->gameFolderEdit->text().toStdString());
    if (!game) {
        environment_.messages->Show(MessageFor(game.error(), texts_));
        return;
    }
    if (idDialog_ == nullptr) {
        return;
    }
    RunAction([&] { idDialog_->flow().AskAndInstall(source, *game, loudness_); });
}

void MainWindow::RunAction(const std::function<void()>& action) {
    // The whole action, decoding included, belongs to one game folder: nothing here can be
    // changed until it has ended. Disabling the window takes the keyboard from its controls:
    // it goes back to the one that had it, and the window is the active one again.
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    action();
    setEnabled(true);
    activateWindow();
    QWidget* keyboard = focused && isAncestorOf(focused) && focused->isVisible()
                            ? focused.data()
                            : static_cast<QWidget*>(ui_->fileList);
    keyboard->setFocus(Qt::OtherFocusReason);
}

void MainWindow::InstallDropped(const std::vector<fs::path>& files) {
    const auto game = PrepareSoundsFolder(ui_->gameFolderEdit->text().toStdString());
    if (!game) {
        environment_.messages->Show(MessageFor(game.error(), texts_));
        return;
    }
    const auto summary = InstallDroppedBatch(
        files, loudness_, texts_,
        {[this] { return environment_.questions->ChooseKind(this, texts_); },
         [&](const BatchPlan& plan) {
             std::expected<BatchResult, std::string> result;
             RunAction([&] { result = InstallBatchWithProgress(*game, plan, texts_, this); });
             return result;
         }});
    if (summary) {
        environment_.messages->Show(*summary);
    }
}

void MainWindow::ChooseFoundGame() {
    const std::vector<FoundGame> games = FindInstalledGames();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("gamesMenu"));
    if (games.empty()) {
        menu.addAction(ToText(texts_[TextKey::NoGameFound]))->setEnabled(false);
    }
    for (const FoundGame& game : games) {
        QAction* choice = menu.addAction(QString::fromStdString(GameMenuText(game)));
        connect(choice, &QAction::triggered, this, [this, folder = game.folder] {
            ui_->gameFolderEdit->setText(QString::fromStdString(folder));
        });
    }
    menu.exec(ui_->gamesButton->mapToGlobal(QPoint(0, ui_->gamesButton->height())));
}

void MainWindow::ShowChants() {
    const GameFolder game(ui_->gameFolderEdit->text().toStdString());
    if (!game.HasMatchSoundsList()) {
        environment_.messages->Show(
            TextMessage(texts_, TextKey::ListMissing, MessageIcon::Information));
        return;
    }
    ChantsWindow window(game, player_, *environment_.messages, *environment_.questions, texts_,
                        loudness_, this);
    window.exec();
}

void MainWindow::ShowFileMenu(const std::string& source, const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("fileMenu"));
    // The window opens once the menu has gone.
    connect(
        menu.addAction(ToText(texts_[TextKey::CutAndFade])), &QAction::triggered, this,
        [this, source] { CutAndFade(source); }, Qt::QueuedConnection);
    menu.exec(at);
}

void MainWindow::CutAndFade(const std::string& source) {
    // The shaped file is the installer's source: it lives until the installation has ended.
    std::optional<audio::ShapedSource> shaped;
    RunAction([&] {
        ChantShapingWindow window(source, player_, texts_, this);
        if (window.exec() == QDialog::Accepted) {
            if (auto taken = window.TakeShaped()) {
                shaped.emplace(std::move(*taken));
            }
        }
    });
    if (shaped) {
        AskForIdAndInstall(shaped->path());
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<fs::path> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            files.push_back(LocalPath(url));
        }
    }
    event->acceptProposedAction();
    // The file manager waits until the drop is handled: the dialogs and the batch come after.
    QTimer::singleShot(0, this, [this, files] {
        if (files.size() == 1) {
            AskForIdAndInstall(Utf8FromPath(files.front()));
        } else if (!files.empty()) {
            InstallDropped(files);
        }
    });
}

}  // namespace stadivox::qt
