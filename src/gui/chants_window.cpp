#include "gui/chants_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "core/change_history.h"
#include "app/chant_texts.h"
#include "app/chants_table.h"
#include "gui/browsing_widgets.h"

namespace stadivox {
namespace {

constexpr int kSortRole = Qt::UserRole;
constexpr int kChantIndexRole = Qt::UserRole + 1;

// Sorts by its row's place in the column's order, which the chants table decides.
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
                           Questions& questions, const LanguageTexts& texts, QWidget* parent)
    : QDialog(parent),
      game_(std::move(game)),
      player_(player),
      messages_(messages),
      questions_(questions),
      texts_(texts),
      filter_(new QLineEdit(this)),
      table_(new QTableWidget(0, static_cast<int>(kChantColumnCount), this)),
      play_(new QPushButton(ToQString(texts[TextKey::PlayButton]), this)),
      remove_(new QPushButton(ToQString(texts[TextKey::RemoveButton]), this)),
      repair_(new QPushButton(ToQString(texts[TextKey::RepairButton]), this)),
      undo_(new QPushButton(ToQString(texts[TextKey::UndoButton]), this)),
      dropMissing_(new QCheckBox(ToQString(texts[TextKey::DropMissing]), this)) {
    setWindowTitle(ToQString(texts[TextKey::ChantsCaption]));
    setFont(WindowFont());
    resize(560, 400);
    filter_->setObjectName(QStringLiteral("filterEdit"));
    filter_->setPlaceholderText(ToQString(texts[TextKey::ChantsFilter]));
    table_->setObjectName(QStringLiteral("chantTable"));
    QStringList titles;
    for (const std::string& title : ChantColumnTitles(texts)) {
        titles << ToQString(title);
    }
    table_->setHorizontalHeaderLabels(titles);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSortIndicator(kKindColumn, Qt::AscendingOrder);
    play_->setObjectName(QStringLiteral("playButton"));
    remove_->setObjectName(QStringLiteral("removeButton"));
    repair_->setObjectName(QStringLiteral("repairButton"));
    undo_->setObjectName(QStringLiteral("undoButton"));
    dropMissing_->setObjectName(QStringLiteral("dropMissingCheck"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(play_);
    buttons->addWidget(remove_);
    buttons->addWidget(undo_);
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
    connect(undo_, &QPushButton::clicked, this, &ChantsWindow::Undo);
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
    const std::vector<ChantRow> rows = ChantRows(catalogue_, texts_);
    table_->setRowCount(static_cast<int>(rows.size()));
    for (const ChantRow& chant : rows) {
        const int row = static_cast<int>(chant.chant);
        for (std::size_t column = 0; column < kChantColumnCount; ++column) {
            auto* item = new SortedItem(ToQString(chant.texts[column]),
                                        static_cast<qulonglong>(chant.places[column]));
            item->setData(kChantIndexRole, static_cast<qulonglong>(chant.chant));
            table_->setItem(row, static_cast<int>(column), item);
        }
    }
    table_->setSortingEnabled(true);
    table_->resizeColumnsToContents();
    ApplyFilter();
    ShowLatestChange();
}

void ChantsWindow::ApplyFilter() {
    const QString wanted = filter_->text().trimmed();
    for (int row = 0; row < table_->rowCount(); ++row) {
        bool shown = wanted.isEmpty();
        for (int column = 0; column < static_cast<int>(kChantColumnCount) && !shown; ++column) {
            const QTableWidgetItem* item = table_->item(row, column);
            shown = item != nullptr && item->text().contains(wanted, Qt::CaseInsensitive);
        }
        table_->setRowHidden(row, !shown);
    }
}

const CatalogueChant* ChantsWindow::SelectedChant() const {
    const int row = table_->currentRow();
    if (row < 0 || table_->isRowHidden(row) || table_->item(row, kKindColumn) == nullptr) {
        return nullptr;
    }
    const auto index = table_->item(row, kKindColumn)->data(kChantIndexRole).toULongLong();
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
    if (!questions_.Confirm(this, ToQString(RemoveQuestion(which, texts_)))) {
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
    const auto repaired = RepairChants(game_, dropMissing_->isChecked());
    Reload();
    if (!repaired) {
        ShowError(repaired.error());
    } else if (const auto message = RepairEndMessage(*repaired, texts_)) {
        messages_.Show(*message);
    }
}

void ChantsWindow::Undo() {
    // The change may have installed the file that is playing.
    player_.Stop();
    if (const auto undone = UndoLatestChange(game_); !undone) {
        ShowError(undone.error());
    }
    Reload();
}

void ChantsWindow::ShowLatestChange() {
    const auto latest = LatestChange(game_);
    const bool any = latest && latest->has_value();
    undo_->setText(ToQString(any ? texts_[TextKey::UndoButton] + " " + (*latest)->what
                                 : texts_[TextKey::UndoButton]));
    undo_->setEnabled(any);
}

void ChantsWindow::ShowError(const std::string& text) {
    messages_.Show(Message{std::nullopt, text, MessageIcon::Error, MessageModality::TaskModal,
                           kApplicationTitle});
}

}  // namespace stadivox
