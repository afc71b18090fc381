#include "gui/chants_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "core/chant_texts.h"
#include "gui/browsing_widgets.h"

namespace stadivox {
namespace {

enum Column { kKind, kId, kFile, kLength, kState, kColumns };

constexpr int kSortRole = Qt::UserRole;
constexpr int kChantIndexRole = Qt::UserRole + 1;

// Sorts by a key of its own: IDs and lengths as numbers, not as text.
class SortedItem final : public QTableWidgetItem {
public:
    SortedItem(const QString& text, const QVariant& key) : QTableWidgetItem(text) {
        setData(kSortRole, key);
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return QVariant::compare(data(kSortRole), other.data(kSortRole)) < 0;
    }
};

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

ChantsWindow::ChantsWindow(GameFolder game, audio::PreviewPlayer& player, MessageService& messages,
                           Questions& questions, QWidget* parent)
    : QDialog(parent),
      game_(std::move(game)),
      player_(player),
      messages_(messages),
      questions_(questions),
      filter_(new QLineEdit(this)),
      table_(new QTableWidget(0, kColumns, this)),
      play_(new QPushButton(QStringLiteral("Play"), this)),
      remove_(new QPushButton(QStringLiteral("Remove..."), this)),
      repair_(new QPushButton(QStringLiteral("Repair"), this)),
      dropMissing_(new QCheckBox(QString::fromUtf8(kDropMissingText), this)) {
    setWindowTitle(QString::fromUtf8(kChantsWindowCaption));
    setFont(WindowFont());
    resize(560, 400);
    filter_->setObjectName(QStringLiteral("filterEdit"));
    filter_->setPlaceholderText(QStringLiteral("Filter"));
    table_->setObjectName(QStringLiteral("chantTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Kind"), QStringLiteral("ID"),
                                       QStringLiteral("File"), QStringLiteral("Length"),
                                       QStringLiteral("State")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSortIndicator(kKind, Qt::AscendingOrder);
    play_->setObjectName(QStringLiteral("playButton"));
    remove_->setObjectName(QStringLiteral("removeButton"));
    repair_->setObjectName(QStringLiteral("repairButton"));
    dropMissing_->setObjectName(QStringLiteral("dropMissingCheck"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(play_);
    buttons->addWidget(remove_);
    buttons->addStretch();
    buttons->addWidget(dropMissing_);
    buttons->addWidget(repair_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    layout->addWidget(table_);
    layout->addLayout(buttons);

    connect(filter_, &QLineEdit::textChanged, this, &ChantsWindow::ApplyFilter);
    connect(play_, &QPushButton::clicked, this, &ChantsWindow::PlaySelected);
    connect(remove_, &QPushButton::clicked, this, &ChantsWindow::RemoveSelected);
    connect(repair_, &QPushButton::clicked, this, &ChantsWindow::Repair);
    connect(table_, &QTableWidget::cellDoubleClicked, this, &ChantsWindow::PlaySelected);
    Reload();
}

void ChantsWindow::Reload() {
    auto catalogue = ReadCatalogue(game_);
    if (!catalogue) {
        ShowError(catalogue.error());
    }
    catalogue_ = catalogue.value_or(Catalogue{});
    table_->setSortingEnabled(false);
    table_->setRowCount(static_cast<int>(catalogue_.chants.size()));
    for (std::size_t i = 0; i < catalogue_.chants.size(); ++i) {
        const CatalogueChant& entry = catalogue_.chants[i];
        const int row = static_cast<int>(i);
        const QString kind = QString::fromLatin1(KindName(entry.chant.kind).data());
        // By kind, the chants keep the catalogue's order: players, then teams, by ID.
        auto* kindItem = new SortedItem(kind, static_cast<qulonglong>(i));
        kindItem->setData(kChantIndexRole, static_cast<qulonglong>(i));
        table_->setItem(row, kKind, kindItem);
        const QString id = QString::fromStdString(entry.chant.id);
        table_->setItem(
            row, kId,
            new SortedItem(id, QString("%1").arg(id.toULongLong(), 12, 10, QChar('0')) + id));
        const QString files = ToQString(FilesText(entry));
        table_->setItem(row, kFile, new SortedItem(files, files));
        const double seconds = entry.files.empty() || !entry.files.front().wav
                                   ? -1
                                   : entry.files.front().wav->Seconds();
        table_->setItem(row, kLength, new SortedItem(ToQString(LengthText(entry)), seconds));
        const QString stateText = ToQString(StateText(entry));
        table_->setItem(row, kState, new SortedItem(stateText, stateText));
    }
    table_->setSortingEnabled(true);
    table_->resizeColumnsToContents();
    ApplyFilter();
}

void ChantsWindow::ApplyFilter() {
    const QString wanted = filter_->text().trimmed();
    for (int row = 0; row < table_->rowCount(); ++row) {
        bool shown = wanted.isEmpty();
        for (int column = 0; column < kColumns && !shown; ++column) {
            const QTableWidgetItem* item = table_->item(row, column);
            shown = item != nullptr && item->text().contains(wanted, Qt::CaseInsensitive);
        }
        table_->setRowHidden(row, !shown);
    }
}

const CatalogueChant* ChantsWindow::SelectedChant() const {
    const int row = table_->currentRow();
    if (row < 0 || table_->isRowHidden(row) || table_->item(row, kKind) == nullptr) {
        return nullptr;
    }
    const auto index = table_->item(row, kKind)->data(kChantIndexRole).toULongLong();
    return index < catalogue_.chants.size() ? &catalogue_.chants[index] : nullptr;
}

void ChantsWindow::PlaySelected() {
    const CatalogueChant* chant = SelectedChant();
    if (chant == nullptr || chant->files.empty()) {
        return;
    }
    player_.Play(game_.SoundsFolder() + chant->files.front().name);
}

void ChantsWindow::RemoveSelected() {
    const CatalogueChant* chant = SelectedChant();
    if (chant == nullptr) {
        return;
    }
    const ChantRef which = chant->chant;
    if (!questions_.Confirm(this, ToQString(RemoveQuestion(which)))) {
        return;
    }
    // The file may be the one playing.
    player_.Stop();
    if (const auto removed = RemoveChant(game_, which); !removed) {
        ShowError(removed.error());
    }
    Reload();
}

void ChantsWindow::Repair() {
    if (const auto repaired = RepairChants(game_, dropMissing_->isChecked()); !repaired) {
        ShowError(repaired.error());
    }
    Reload();
}

void ChantsWindow::ShowError(const std::string& text) {
    messages_.Show(Message{std::nullopt, text, MessageIcon::Error, MessageModality::TaskModal,
                           kApplicationTitle});
}

}  // namespace stadivox
