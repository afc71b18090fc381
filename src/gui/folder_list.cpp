#include "gui/folder_list.h"

#include <QFileIconProvider>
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
    connect(this, &QListWidget::currentItemChanged, this, [this] { EntryChosen(); });
    connect(this, &QListWidget::itemActivated, this, [this] { EntryChosen(); });
}

void FolderList::ShowEntries(const std::vector<FolderEntry>& entries) {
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
    moves_.Choose(PathFromUtf8(StoredBytes(currentItem())));
}

}  // namespace stadivox::qt
