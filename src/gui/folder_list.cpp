/*
 * Shows the folder entries that moves_ hands to ShowEntries, and passes clicks, keys and typed
 * letters back to moves_ as different kinds of selection. A row's number doubles as its index in
 * moves_.entries(). Several causes end in the same currentItemChanged signal, so rebuilding_,
 * typing_ and byKeys_ tell SelectionMoved which one it was; each is set only around the call that
 * may emit it.
 */
#include "gui/folder_list.h"

#include <QFileIconProvider>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "app/drives.h"
#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"
#include "gui/stored_names.h"

namespace stadivox::qt {

namespace {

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
        // Only the copy's left edge moves: depth 3 starts 30 pixels further right. An entry
        // without the role reads as 0 and stays put.
        indented.rect.adjust(index.data(kRole).toInt() * kStep, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) +
               QSize(index.data(kRole).toInt() * kStep, 0);
    }
};

}  // namespace

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent),
      moves_([this](const std::vector<FolderEntry>& entries) { ShowEntries(entries); },
             [this](const std::string& folder) { emit folderChanged(folder); }) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    typingPause_.setSingleShot(true);
    typingPause_.setInterval(FolderListMoves::kTypingPause);
    connect(&typingPause_, &QTimer::timeout, this, [this] { moves_.TypingPaused(); });
    connect(this, &QListWidget::currentItemChanged, this, [this] { SelectionMoved(); });
    // A double click, or a single one where the style activates on it; Enter is taken by
    // keyPressEvent.
    connect(this, &QListWidget::itemActivated, this, [this] {
        // A double click on the row that is already current changes no selection, so
        // SelectionMoved would miss it.
        if (const auto selected = Selected()) {
            moves_.Clicked(*selected);
        }
    });
}

std::optional<std::size_t> FolderList::Selected() const {
    const int row = currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= moves_.entries().size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        event->accept();
        // Enter settles the choice now; a pause still running would report the typing again
        // afterwards.
        typingPause_.stop();
        if (const auto selected = Selected()) {
            moves_.Confirmed(*selected);
        }
        return;
    }
    byKeys_ = true;
    QListWidget::keyPressEvent(event);
    byKeys_ = false;
}

void FolderList::keyboardSearch(const QString& search) {
    if (search.isEmpty()) {
        return;
    }
    const auto found = moves_.Typed(search.toStdString(), Selected());
    if (found) {
        // Keeps SelectionMoved out, which would stop the pause and report the selection as made by
        // keys.
        typing_ = true;
        setCurrentRow(static_cast<int>(*found));
        typing_ = false;
    }
    // Starting a running timer begins its wait anew, so each letter puts TypingPaused off, even
    // one that matched nothing.
    typingPause_.start();
}

void FolderList::ShowEntries(const std::vector<FolderEntry>& entries) {
    // clear() and setCurrentItem() change the current item; without the flag SelectionMoved could
    // take that for a click and move again in mid-rebuild.
    rebuilding_ = true;
    clear();
    const QIcon open = Icons().icon(QFileIconProvider::Folder);
    QListWidgetItem* currentItem = nullptr;
    for (const FolderEntry& entry : entries) {
        // The way down is indented in its text, as it always was; subfolders by the delegate.
        const QString text =
            entry.inChain ? QString(entry.depth * 2, ' ') + Shown(entry.name) : Shown(entry.name);
        auto* item = new QListWidgetItem(open, text, this);
        item->setData(kBytesRole, Stored(Utf8FromPath(entry.path)));
        // The last entry of the chain ends up current. Its indent is in the text, 4 spaces at
        // depth 2, so it gets no role and the delegate adds nothing.
        if (entry.inChain) {
            currentItem = item;
        } else {
            item->setData(IndentDelegate::kRole, entry.depth);
        }
    }
    setCurrentItem(currentItem);
    rebuilding_ = false;
}

void FolderList::SelectionMoved() {
    const auto selected = Selected();
    if (rebuilding_ || typing_ || !selected) {
        return;
    }
    typingPause_.stop();
    if (byKeys_) {
        moves_.SelectedByKeys();
    } else {
        moves_.Clicked(*selected);
    }
}

}  // namespace stadivox::qt
