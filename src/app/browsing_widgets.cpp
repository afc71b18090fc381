#include "browsing_widgets.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyledItemDelegate>

#include <algorithm>
#include <set>

#include "folder_listing.h"
#include "paths.h"

namespace stadivox {
namespace {

fs::path ToPath(const QString& text) {
    return PathFromUtf8(text.toStdString());
}
QString ToText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QFileIconProvider& Icons() {
    static QFileIconProvider provider;
    return provider;
}

// The roots of the drives that the drive selector offers.
QStringList DriveRoots() {
    QStringList roots;
#ifdef _WIN32
    for (const QFileInfo& drive : QDir::drives()) {
        roots << QDir::toNativeSeparators(drive.absoluteFilePath());
    }
#else
    static const std::set<QByteArray> kPseudo = {
        "proc",        "sysfs",          "tmpfs",      "devtmpfs",   "devpts",   "cgroup",
        "cgroup2",     "overlay",        "securityfs", "debugfs",    "tracefs",  "mqueue",
        "hugetlbfs",   "pstore",         "bpf",        "fusectl",    "configfs", "autofs",
        "binfmt_misc", "nsfs",           "ramfs",      "rpc_pipefs", "efivarfs", "squashfs",
        "fuse.portal", "fuse.gvfsd-fuse"};
    roots << QStringLiteral("/");
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !kPseudo.contains(volume.fileSystemType()) &&
            !roots.contains(volume.rootPath())) {
            roots << volume.rootPath();
        }
    }
    std::sort(roots.begin(), roots.end());
#endif
    return roots;
}

bool IsInside(const QString& folder, const QString& root) {
    if (!folder.startsWith(root, Qt::CaseInsensitive)) {
        return false;
    }
    return folder.size() == root.size() || root.endsWith('/') || root.endsWith('\\') ||
           folder[root.size()] == '/' || folder[root.size()] == '\\';
}

// Indents each folder entry by its depth. The indent is drawn, not put into the text, so that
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
        const QString root = itemData(index).toString();
        emit driveChosen(root);
        // A drive that could not be entered: show the folder list's drive again.
        ShowDriveOf(shownFolder_);
    });
}

void DriveCombo::Refresh() {
    const QSignalBlocker blocker(this);
    clear();
    for (const QString& root : DriveRoots()) {
        addItem(Icons().icon(QFileIconProvider::Drive), root, root);
    }
    ShowDriveOf(shownFolder_);
}

void DriveCombo::ShowDriveOf(const QString& folder) {
    shownFolder_ = folder;
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        if (IsInside(folder, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(best);
}

void DriveCombo::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    connect(this, &QListWidget::currentItemChanged, this, [this] { EntryChosen(); });
    connect(this, &QListWidget::itemActivated, this, [this] { EntryChosen(); });
}

bool DirectoryListBox::MoveTo(const fs::path& folder) {
    if (!CanEnterFolder(folder)) {
        return false;
    }
    std::error_code error;
    fs::current_path(folder, error);
    if (error) {
        return false;
    }
    current_ = ToText(FolderText(folder));
    Rebuild();
    emit folderChanged(current_);
    return true;
}

void DirectoryListBox::Rebuild() {
    rebuilding_ = true;
    clear();
    const fs::path current = ToPath(current_);
    const QIcon open = Icons().icon(QFileIconProvider::Folder);
    int depth = 0;
    fs::path walked;
    QListWidgetItem* currentItem = nullptr;
    for (const fs::path& part : current) {
        walked /= part;
        if (part.empty() || (walked == current.root_name())) {
            continue;
        }
        auto* item = new QListWidgetItem(
            open, QString(depth * 2, ' ') + ToText(Utf8FromPath(depth == 0 ? walked : part)), this);
        item->setData(Qt::UserRole, ToText(Utf8FromPath(walked)));
        currentItem = item;
        ++depth;
    }
    for (const std::string& name : ListSubfolders(current)) {
        auto* item = new QListWidgetItem(open, ToText(name), this);
        item->setData(Qt::UserRole, ToText(Utf8FromPath(current / PathFromUtf8(name))));
        item->setData(IndentDelegate::kRole, depth);
    }
    // Letters typed from now on search the new entries, not the old ones.
    keyboardSearch(QString());
    setCurrentItem(currentItem);
    rebuilding_ = false;
}

void DirectoryListBox::EntryChosen() {
    if (rebuilding_ || currentItem() == nullptr) {
        return;
    }
    const QString target = currentItem()->data(Qt::UserRole).toString();
    if (target == current_) {
        return;
    }
    if (!MoveTo(ToPath(target))) {
        // A folder that cannot be entered: the list stays where it was.
        Rebuild();
    }
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this] { emit fileClicked(); });
}

void FileListBox::ReadFolder(const QString& folder) {
    folder_ = folder;
    setUpdatesEnabled(false);
    clear();
    for (const std::string& name : ListMatchingFiles(ToPath(folder), kAudioMask)) {
        const QString text = ToText(name);
        addItem(new QListWidgetItem(IconFor(text), text));
    }
    setCurrentItem(nullptr);
    clearSelection();
    setUpdatesEnabled(true);
}

QString FileListBox::SelectedFilePath() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    return ToText(WithTrailingSeparator(folder_.toStdString())) + selected.front()->text();
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    // Every double click counts, whatever is under the mouse: the installer takes the file
    // from the selection, not from the click.
    emit fileDoubleClicked();
}

void FileListBox::keyPressEvent(QKeyEvent* event) {
    const QListWidgetItem* before = currentItem();
    const bool wasSelected = before != nullptr && before->isSelected();
    QListWidget::keyPressEvent(event);
    const QListWidgetItem* after = currentItem();
    if (after != nullptr && after->isSelected() && (after != before || !wasSelected)) {
        emit fileClicked();
    }
}

QIcon FileListBox::IconFor(const QString& name) {
    // One icon per file type: asking the platform for each of thousands of files is slow.
    const QString type = QFileInfo(name).suffix().toLower();
    auto found = iconsByType_.find(type);
    if (found == iconsByType_.end()) {
        found = iconsByType_.insert(type, Icons().icon(QFileInfo(folder_ + '/' + name)));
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

DirectoryEdit::DirectoryEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setText(QStringLiteral("..."));
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    setTextMargins(0, 0, kButtonWidth, 0);
    connect(button_, &QToolButton::clicked, this, &DirectoryEdit::Browse);
}

void DirectoryEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    button_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

void DirectoryEdit::Browse() {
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
