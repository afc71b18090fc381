/*
 * Builds the main window and stands between its controls and flows_, which makes the decisions.
 * Signals from the controls go to flows_, and flows_ calls back through the MainWindowView methods
 * to read or change the controls, or to run a menu or dialog that returns the user's answer. The
 * order in the constructor matters: first the controls, then flows_, then its start, then the
 * remaining connections. Closing takes two steps, as flows_ may allow it at once or later, and
 * closing_ and inCloseEvent_ carry that state between closeEvent and Close.
 */
#include "gui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include "app/window_texts.h"
#include "gui/batch_install.h"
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
        // Qt keeps the checked button of an exclusive group checked, so the exclusiveness is
        // lifted for the moment of unchecking.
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
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing: a name's byte 0xE9 arrives
    // as %E9 and comes out as that one byte again.
    return PathFromUtf8(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
#endif
}

void SetColours(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    // Only the Window role fills the background; for a label's text colour the filling is off, so
    // what lies behind the label shows through.
    widget->setAutoFillBackground(role == QPalette::Window);
}

}  // namespace

const char* const MainWindow::kCaption = kMainWindowCaption;
const char* const MainWindow::kCredit = kCreditText;

MainWindow::MainWindow(MainWindowEnvironment environment, const StartUpState& start,
                       audio::PreviewPlayer& player)
    : ui_(std::make_unique<Ui::MainWindow>()),
      environment_(std::move(environment)),
      player_(player),
      idDialog_(environment_.messages) {
    // Creates the controls, so it has to come before any use of a ui_ member.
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
    SetColours(ui_->noGameHint, QPalette::WindowText, QColor(128, 0, 0));
    ui_->noGameHint->hide();
    ui_->folderList->setIconSize(QSize(16, 16));
    ui_->fileList->setIconSize(QSize(16, 16));

    ui_->creditLabel->SetCaption(QString::fromUtf8(kCredit));
    ui_->creditLabel->setText(QString::fromUtf8(kCredit));
    if (environment_.random) {
        ui_->creditLabel->SetRandom(environment_.random);
    }
    // The edit keeps this plain pointer, so the dialog must outlive it. Until it is set the browse
    // button does nothing.
    ui_->gameFolderEdit->SetFolderDialog(&environment_.folderDialog);
    QWidget::setTabOrder(ui_->gameFolderEdit, ui_->gameFolderEdit->browseButton());
    QWidget::setTabOrder(ui_->gameFolderEdit->browseButton(), ui_->gamesButton);
    setAcceptDrops(true);

    // Comes after the controls are set up, as flows_ reaches them through this window, and before
    // the connections, whose handlers use flows_ without a check.
    flows_ = std::make_unique<MainWindowFlows>(
        MainWindowServices{environment_.programFolder, player_, environment_.messages,
                           idDialog_.flow()},
        static_cast<MainWindowView&>(*this));
    // These two are connected before Start, so a folder or drive change during the start reaches
    // flows_. The others follow after it, so a box or radio button set by Start is not taken for
    // the user's switch.
    connect(ui_->folderList, &FolderList::folderChanged, this,
            [this](const std::string& folder) { flows_->FolderChanged(folder); });
    connect(ui_->driveCombo, &DriveCombo::driveChosen, this,
            [this](const std::string& root) { flows_->DriveChosen(root); });
    flows_->Start(start);

    connect(ui_->fileList, &FileList::fileClicked, this,
            [this] { flows_->FileClicked(ui_->fileList->SelectedFilePath()); });
    // With nothing selected the path is empty, and flows_ gets it all the same.
    connect(ui_->fileList, &FileList::fileDoubleClicked, this,
            [this] { flows_->InstallFile(ui_->fileList->SelectedFilePath()); });
    connect(ui_->fileList, &FileList::fileMenuRequested, this, &MainWindow::ShowFileMenu);
    connect(ui_->chantsButton, &QPushButton::clicked, this, [this] { flows_->ShowChants(); });
    connect(ui_->gamesButton, &QPushButton::clicked, this, [this] { flows_->ChooseFoundGame(); });
    connect(ui_->playOnClickCheck, &QCheckBox::toggled, this,
            [this] { flows_->PlayOnClickSwitched(); });
    // Going from one language to the other toggles both buttons, so LanguageSwitched is called
    // twice for one click.
    connect(ui_->englishRadio, &QRadioButton::toggled, this,
            [this] { flows_->LanguageSwitched(); });
    connect(ui_->russianRadio, &QRadioButton::toggled, this,
            [this] { flows_->LanguageSwitched(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::RefreshDrives() {
    ui_->driveCombo->Refresh();
}

void MainWindow::ShowDriveOf(const std::string& folder) {
    ui_->driveCombo->ShowDriveOf(folder);
}

bool MainWindow::MoveFolderList(const fs::path& folder) {
    return ui_->folderList->MoveTo(folder);
}

std::string MainWindow::FolderListFolder() const {
    return ui_->folderList->currentFolder();
}

void MainWindow::ReadFileList(const std::string& folder) {
    ui_->fileList->ReadFolder(folder);
}

std::string MainWindow::GameFolderText() const {
    return ui_->gameFolderEdit->text().toStdString();
}

void MainWindow::ShowGameFolder(const std::string& folder) {
    // The edit cuts text at a line break, so GameFolderText may give back less than was set here.
    ui_->gameFolderEdit->setText(QString::fromStdString(folder));
}

bool MainWindow::PlayOnClick() const {
    return ui_->playOnClickCheck->isChecked();
}

void MainWindow::CheckPlayOnClick(bool checked) {
    ui_->playOnClickCheck->setChecked(checked);
}

bool MainWindow::EnglishChecked() const {
    return ui_->englishRadio->isChecked();
}

bool MainWindow::RussianChecked() const {
    return ui_->russianRadio->isChecked();
}

void MainWindow::CheckLanguages(bool english, bool russian) {
    // Either call may emit toggled. From English to Russian, the first call leaves neither checked
    // and the second checks Russian, so LanguageSwitched can run in between with both off.
    SetRadioChecked(ui_->englishRadio, english);
    SetRadioChecked(ui_->russianRadio, russian);
}

void MainWindow::ShowTexts(const LanguageTexts& texts) {
    ui_->gameFolderLabel->setText(ToText(texts[TextKey::GameFolderLabel]));
    ui_->gameFolderLabel->adjustSize();
    ui_->playOnClickCheck->setText(ToText(texts[TextKey::PlayOnClickLabel]));
    ui_->chantsButton->setText(ToText(texts[TextKey::ChantsButton]));
    ui_->gamesButton->setText(ToText(texts[TextKey::GamesFound]));
}

void MainWindow::StartCredit() {
    ui_->creditLabel->Start();
}

void MainWindow::ShowStatus(const std::string& status) {
    ui_->statusLabel->setText(ToText(status));
}

void MainWindow::ShowNoGameHint(const std::optional<std::string>& hint) {
    ui_->noGameHint->setText(hint ? ToText(*hint) : QString());
    // The hint's presence decides, not its text: an empty string still shows the label.
    ui_->noGameHint->setVisible(hint.has_value());
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event also when a minimized window is restored, so Shown can be called more
    // than once.
    flows_->Shown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Qt's quit asks every window to close and gives up when one refuses: a close the flows
    // allow at once is accepted here, not asked for again.
    if (!closing_) {
        // If flows_ calls Close during RequestClose, closing_ is set by the time it returns and
        // this event is accepted. Otherwise the event is ignored, and a later Close sends a new
        // one, which skips the question.
        inCloseEvent_ = true;
        flows_->RequestClose();
        inCloseEvent_ = false;
    }
    if (closing_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::Close() {
    // Set before close(), whose closeEvent would otherwise ask flows_ again. Inside a closeEvent
    // the flag alone is enough, as that event is about to be accepted.
    closing_ = true;
    if (!inCloseEvent_) {
        close();
    }
}

void MainWindow::RunDisabled(const std::function<void()>& action) {
    // Disabling the window takes the keyboard from its controls: it goes back to the one that
    // had it, and the window is the active one again.
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    action();
    // Has to come before setFocus, since a disabled window's controls cannot take the keyboard.
    setEnabled(true);
    activateWindow();
    // The action may have deleted, moved out or hidden the control that had the keyboard; QPointer
    // turns null for a deleted one. In these cases, or when none had it, the file list gets it.
    QWidget* keyboard = focused && isAncestorOf(focused) && focused->isVisible()
                            ? focused.data()
                            : static_cast<QWidget*>(ui_->fileList);
    keyboard->setFocus(Qt::OtherFocusReason);
}

std::optional<ChantKind> MainWindow::ChooseKind(const LanguageTexts& texts) {
    return environment_.questions.ChooseKind(this, texts);
}

std::expected<BatchResult, std::string> MainWindow::InstallBatch(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts) {
    return InstallBatchWithProgress(game, plan, texts, this);
}

std::optional<std::size_t> MainWindow::ChooseGame(const std::vector<std::string>& entries,
                                                  const std::string& noneFound) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("gamesMenu"));
    if (entries.empty()) {
        // A disabled line only informs: it cannot be picked, so the result stays empty.
        menu.addAction(ToText(noneFound))->setEnabled(false);
    }
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The handler runs while exec below is still on the stack, so it may write to the local by
        // reference; i is copied, as it changes with each round. Picking the second entry gives 1,
        // dismissing the menu gives nothing.
        connect(menu.addAction(QString::fromStdString(entries[i])), &QAction::triggered, this,
                [&chosen, i] { chosen = i; });
    }
    // Opens the menu at the button's lower left corner.
    menu.exec(ui_->gamesButton->mapToGlobal(QPoint(0, ui_->gamesButton->height())));
    return chosen;
}

void MainWindow::ShowChantsWindow(const GameFolder& game, LoudnessSetting& loudness) {
    ChantsWindow window(game, player_, environment_.messages, environment_.questions, texts(),
                        loudness, this);
    // Returns only when the window has closed, so the window can live on the stack.
    window.exec();
}

void MainWindow::ShowFileMenu(const std::string& source, const QPoint& at) {
    if (!flows_->OffersFileMenu()) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("fileMenu"));
    // The window opens once the menu has gone.
    connect(
        menu.addAction(ToText(texts()[TextKey::CutAndFade])), &QAction::triggered, this,
        [this, source] { flows_->CutAndFade(source); }, Qt::QueuedConnection);
    // The queued CutAndFade may run after this method has returned, so its handler holds its own
    // copy of the path.
    menu.exec(at);
}

std::optional<audio::ShapedSource> MainWindow::ShapeFile(const std::string& source) {
    ChantShapingWindow window(source, player_, texts(), this);
    // Any way of closing other than accepting gives no result. The shaped source is taken out
    // before the window goes at the end of this method.
    if (window.exec() == QDialog::Accepted) {
        return window.TakeShaped();
    }
    return std::nullopt;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // One local file among the URLs is enough. A drag with none, such as a web link, is not
    // accepted here.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<fs::path> files;
    for (const QUrl& url : event->mimeData()->urls()) {
        // A mixed drop keeps only its local files, in their order: two files and a web link give
        // two paths.
        if (url.isLocalFile()) {
            files.push_back(LocalPath(url));
        }
    }
    // The event is valid only within this handler, so the delayed call below carries its own copy
    // of the paths. With the window as its context, the call is dropped if the window is destroyed
    // first.
    event->acceptProposedAction();
    // The file manager waits until the drop is handled: the dialogs and the batch come after.
    QTimer::singleShot(0, this, [this, files] { flows_->Dropped(files); });
}

}  // namespace stadivox::qt
