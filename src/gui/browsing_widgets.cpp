#include "gui/browsing_widgets.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include <algorithm>

#include "app/drives.h"
#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

// Entries keep the name or path exactly as stored on disk here; the text only shows it.
constexpr int kBytesRole = Qt::UserRole;

QString Shown(const std::string& bytes) {
    return QString::fromStdString(DisplayName(bytes));
}

QByteArray Stored(const std::string& bytes) {
    return QByteArray::fromStdString(bytes);
}

std::string StoredBytes(const QListWidgetItem* item) {
    return item->data(kBytesRole).toByteArray().toStdString();
}

QFileIconProvider& Icons() {
    static QFileIconProvider provider;
    return provider;
}

// Indents each subfolder entry by its depth. The indent is drawn, not put into the text, so that
// typing a folder's first letters finds it.
class IndentDelegate final : public QStyledItemDelegate {
public:
    static constexpr int kRole = Qt::UserRole + 1;
    static constexpr int kStep = 10;
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(index.data(kRole).toInt() * kStep, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) +
               QSize(index.data(kRole).toInt() * kStep, 0);
    }
};

}  // namespace

QFont WindowFont() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate :
             {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "Nimbus Sans"}) {
            if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
                return QString::fromLatin1(candidate);
            }
        }
        return QFont().family();
    }();
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

DriveCombo::DriveCombo(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        emit driveChosen(itemData(index).toByteArray().toStdString());
        // A drive that could not be entered: show the folder list's drive again.
        ShowDriveOf(shownFolder_);
    });
}

void DriveCombo::Refresh() {
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string& root : ListDriveRoots()) {
        addItem(Icons().icon(QFileIconProvider::Drive), Shown(root), Stored(root));
    }
    ShowDriveOf(shownFolder_);
}

void DriveCombo::ShowDriveOf(const std::string& folder) {
    shownFolder_ = folder;
    std::vector<std::string> roots;
    for (int i = 0; i < count(); ++i) {
        roots.push_back(itemData(i).toByteArray().toStdString());
    }
    const auto drive = DriveOf(folder, roots);
    const QSignalBlocker blocker(this);
    setCurrentIndex(drive ? static_cast<int>(*drive) : -1);
}

void DriveCombo::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::currentItemChanged, this, [this] { EntryChosen(); });
    connect(this, &QListWidget::itemActivated, this, [this] { EntryChosen(); });
}

bool FolderList::MoveTo(const fs::path& folder) {
    std::optional<std::string> entered = EnterFolder(folder);
    if (!entered) {
        return false;
    }
    current_ = std::move(*entered);
    Rebuild();
    emit folderChanged(current_);
    return true;
}

void FolderList::Rebuild() {
    rebuilding_ = true;
    clear();
    const QIcon open = Icons().icon(QFileIconProvider::Folder);
    QListWidgetItem* currentItem = nullptr;
    for (const FolderEntry& entry : FolderListEntries(PathFromUtf8(current_))) {
        // The way down is indented in its text, as it always was; subfolders by the delegate.
        const QString text =
            entry.inChain ? QString(entry.depth * 2, ' ') + Shown(entry.name) : Shown(entry.name);
        auto* item = new QListWidgetItem(open, text, this);
        item->setData(kBytesRole, Stored(Utf8FromPath(entry.path)));
        if (entry.inChain) {
            currentItem = item;
        } else {
            item->setData(IndentDelegate::kRole, entry.depth);
        }
    }
    // Letters typed from now on search the new entries, not the old ones.
    keyboardSearch(QString());
    setCurrentItem(currentItem);
    rebuilding_ = false;
}

void FolderList::EntryChosen() {
    if (rebuilding_ || currentItem() == nullptr) {
        return;
    }
    const std::string target = StoredBytes(currentItem());
    if (target == current_) {
        return;
    }
    if (!MoveTo(PathFromUtf8(target))) {
        // A folder that cannot be entered: the list stays where it was.
        Rebuild();
    }
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this] { emit fileClicked(); });
}

void FileList::ReadFolder(const std::string& folder) {
    folder_ = folder;
    setUpdatesEnabled(false);
    clear();
    for (const std::string& name : ListMatchingFiles(PathFromUtf8(folder), kAudioMask)) {
        const QString text = Shown(name);
        auto* item = new QListWidgetItem(IconFor(text), text);
        item->setData(kBytesRole, Stored(name));
        addItem(item);
    }
    setCurrentItem(nullptr);
    clearSelection();
    setUpdatesEnabled(true);
}

std::string FileList::SelectedFilePath() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    return PathOf(selected.front());
}

std::string FileList::PathOf(const QListWidgetItem* item) const {
    return WithTrailingSeparator(folder_) + StoredBytes(item);
}

void FileList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
    // Every double click counts, whatever is under the mouse: the installer takes the file
    // from the selection, not from the click.
    emit fileDoubleClicked();
}

void FileList::contextMenuEvent(QContextMenuEvent* event) {
    // The keyboard's requests are taken in keyPressEvent, where Shift+F10 arrives too.
    if (event->reason() != QContextMenuEvent::Mouse) {
        event->accept();
        return;
    }
    // A scroll area's context menu events come with the viewport's coordinates.
    QListWidgetItem* item = itemAt(event->pos());
    event->accept();
    if (item == nullptr) {
        return;
    }
    emit fileMenuRequested(PathOf(item), event->globalPos());
}

void FileList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        if (!selectedItems().isEmpty()) {
            const QListWidgetItem* item = selectedItems().front();
            scrollToItem(item);
            emit fileMenuRequested(PathOf(item),
                                   viewport()->mapToGlobal(visualItemRect(item).center()));
        }
        return;
    }
    // Enter and Space on a file do what a double click does, so a chant can be installed
    // without a mouse.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        !selectedItems().isEmpty()) {
        event->accept();
        emit fileDoubleClicked();
        return;
    }
    const QListWidgetItem* before = currentItem();
    const bool wasSelected = before != nullptr && before->isSelected();
    QListWidget::keyPressEvent(event);
    const QListWidgetItem* after = currentItem();
    if (after != nullptr && after->isSelected() && (after != before || !wasSelected)) {
        emit fileClicked();
    }
}

QIcon FileList::IconFor(const QString& name) {
    // One icon per file type: asking the platform for each of thousands of files is slow.
    const QString type = QFileInfo(name).suffix().toLower();
    auto found = iconsByType_.find(type);
    if (found == iconsByType_.end()) {
        found = iconsByType_.insert(
            type, Icons().icon(QFileInfo(QString::fromStdString(folder_) + '/' + name)));
    }
    return found.value();
}

std::optional<QString> SystemFolderDialog::ChooseFolder(QWidget* parent, const QString& start) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), start);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(chosen);
}

FolderEdit::FolderEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(button_, &QToolButton::clicked, this, &FolderEdit::Browse);
    connect(this, &QLineEdit::textChanged, this, &FolderEdit::KeepFirstLine);
}

void FolderEdit::KeepFirstLine() {
    const QString now = text();
    static const QRegularExpression kLineBreak(QStringLiteral("[\r\n]"));
    if (!now.contains(kLineBreak)) {
        before_ = now;
        return;
    }
    // What was typed, pasted or set lies between the parts the text shares with the text before.
    const qsizetype shortest = std::min(before_.size(), now.size());
    qsizetype prefix = 0;
    while (prefix < shortest && before_[prefix] == now[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shortest - prefix &&
           before_[before_.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    const QString inserted = QString::fromStdString(
        std::string(FirstLine(now.mid(prefix, now.size() - prefix - suffix).toStdString())));
    const QString kept = now.left(prefix) + inserted + now.right(suffix);
    before_ = kept;
    setText(kept);
    setCursorPosition(static_cast<int>(prefix + inserted.size()));
}

void FolderEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    button_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

void FolderEdit::Browse() {
    if (dialog_ == nullptr) {
        return;
    }
    // Start at the edit's folder, or the current drive's root when it names none.
    QString start = text();
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = QDir::rootPath();
    }
    if (const auto chosen = dialog_->ChooseFolder(window(), start)) {
        setText(*chosen);
    }
}

}  // namespace stadivox
