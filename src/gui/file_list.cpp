#include "gui/file_list.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <chrono>

#include "app/drives.h"
#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"
#include "gui/stored_names.h"

namespace stadivox::qt {
namespace {

constexpr std::chrono::milliseconds kChangesSettle{200};

}  // namespace

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, [this] { emit fileClicked(); });
    changesSettle_.setSingleShot(true);
    changesSettle_.setInterval(kChangesSettle);
    // Not restarted by each change, so a folder that keeps changing is still read now and then.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!changesSettle_.isActive()) {
            changesSettle_.start();
        }
    });
    connect(&changesSettle_, &QTimer::timeout, this, &FileList::Refresh);
}

void FileList::ReadFolder(const std::string& folder) {
    changesSettle_.stop();
    if (const QStringList watched = watcher_.directories(); !watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    folder_ = folder;
    // Without a watch (the system's may run out) F5 still reads the folder again.
    watcher_.addPath(QFile::decodeName(QByteArray::fromStdString(folder)));
    Show(ListMatchingFiles(PathFromUtf8(folder), kAudioMask));
}

void FileList::Refresh() {
    std::vector<std::string> now = ListMatchingFiles(PathFromUtf8(folder_), kAudioMask);
    if (now == names_) {
        return;
    }
    const QList<QListWidgetItem*> selected = selectedItems();
    const QByteArray kept =
        selected.isEmpty() ? QByteArray() : selected.front()->data(kBytesRole).toByteArray();
    const int scrolled = verticalScrollBar()->value();
    Show(now);
    verticalScrollBar()->setValue(scrolled);
    for (int i = 0; !kept.isEmpty() && i < count(); ++i) {
        if (item(i)->data(kBytesRole).toByteArray() == kept) {
            setCurrentRow(i);
            break;
        }
    }
}

void FileList::Show(const std::vector<std::string>& names) {
    names_ = names;
    setUpdatesEnabled(false);
    clear();
    for (const std::string& name : names_) {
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
    if (key == Qt::Key_F5 && modifiers == Qt::NoModifier) {
        event->accept();
        Refresh();
        return;
    }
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

}  // namespace stadivox::qt
