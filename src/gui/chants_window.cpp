/*
 * Shows a game's installed chants in a sortable, filtered table and passes the user's commands to
 * `InstalledChants`, which does the work and calls back through the view interface to redraw,
 * confirm, or run work aside. A chant is known by its index in the catalogue, stored in its cells,
 * because sorting and filtering part the table's row numbers from the order of `rows_`. Loudness
 * comes later from a worker thread, which queues a call to the window's thread to collect it.
 * Levelling keeps the event loop running, so clicks and closes can arrive while it is on the
 * stack; the busy state and the delayed close deal with them.
 */
#include "gui/chants_window.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <thread>

#include "app/chant_actions.h"
#include "app/chant_texts.h"
#include "app/chants_table.h"
#include "core/change_history.h"
#include "gui/run_aside.h"
#include "gui/shown_text.h"
#include "gui/window_font.h"

namespace stadivox::qt {
namespace {

// The first role holds the cell's place in its column's order, the second the chant's index in the
// catalogue. The index stays right when a sort moves the row.
constexpr int kSortRole = Qt::UserRole;
constexpr int kChantIndexRole = Qt::UserRole + 1;

// Sorts by its row's place in the column's order, which the chants table decides.
class SortedItem final : public QTableWidgetItem {
public:
    SortedItem(const QString& text, const QVariant& key) : QTableWidgetItem(text) {
        // The key is a number, so place 2 sorts before place 10, where text would put "10" first.
        setData(kSortRole, key);
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        return QVariant::compare(data(kSortRole), other.data(kSortRole)) < 0;
    }
};

// The target combo's entries, in the order of the modes.
constexpr LoudnessMode kTargetModes[] = {LoudnessMode::Off, LoudnessMode::Lufs, LoudnessMode::Game};

}  // namespace

// `chants_` receives this window as its view while the level controls are still null, so it must
// not be made to call back before `CreateLevelControls` has run. `loudness` is kept by reference:
// a change in the controls changes the caller's setting at once.
ChantsWindow::ChantsWindow(GameFolder game, audio::PreviewPlayer& player, MessageService& messages,
                           Questions& questions, const LanguageTexts& texts,
                           LoudnessSetting& loudness, QWidget* parent)
    : QDialog(parent),
      questions_(questions),
      texts_(texts),
      filter_(new QLineEdit(this)),
      table_(new QTableWidget(0, static_cast<int>(kChantColumnCount), this)),
      play_(new QPushButton(ToText(texts[TextKey::PlayButton]), this)),
      remove_(new QPushButton(ToText(texts[TextKey::RemoveButton]), this)),
      repair_(new QPushButton(ToText(texts[TextKey::RepairButton]), this)),
      undo_(new QPushButton(ToText(texts[TextKey::UndoButton]), this)),
      clearHistory_(new QPushButton(ToText(texts[TextKey::ClearHistory]), this)),
      dropMissing_(new QCheckBox(ToText(texts[TextKey::DropMissing]), this)),
      loudness_(loudness),
      chants_(std::move(game), player, texts, messages, *this) {
    setWindowTitle(ToText(texts[TextKey::ChantsCaption]));
    setFont(WindowFont());
    resize(680, 400);
    filter_->setObjectName(QStringLiteral("filterEdit"));
    filter_->setPlaceholderText(ToText(texts[TextKey::ChantsFilter]));
    table_->setObjectName(QStringLiteral("chantTable"));
    QStringList titles;
    for (const std::string& title : ChantColumnTitles(texts)) {
        titles << ToText(title);
    }
    table_->setHorizontalHeaderLabels(titles);
    // The file column takes the room the others leave, its long names cut short, so the table
    // never needs a horizontal scroll bar.
    table_->horizontalHeader()->setSectionResizeMode(static_cast<int>(kFileColumn),
                                                     QHeaderView::Stretch);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several chants can be chosen for Level; Play and Remove take the current one.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Set before sorting is first switched on. Qt sorts by the header's indicator at that moment,
    // so the table opens ordered by kind.
    table_->horizontalHeader()->setSortIndicator(kKindColumn, Qt::AscendingOrder);
    play_->setObjectName(QStringLiteral("playButton"));
    remove_->setObjectName(QStringLiteral("removeButton"));
    repair_->setObjectName(QStringLiteral("repairButton"));
    undo_->setObjectName(QStringLiteral("undoButton"));
    clearHistory_->setObjectName(QStringLiteral("clearHistoryButton"));
    dropMissing_->setObjectName(QStringLiteral("dropMissingCheck"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(play_);
    buttons->addWidget(remove_);
    buttons->addWidget(undo_);
    buttons->addWidget(clearHistory_);
    buttons->addStretch();
    buttons->addWidget(dropMissing_);
    buttons->addWidget(repair_);
    CreateLevelControls();
    auto* levelling = new QHBoxLayout;
    levelling->addWidget(target_);
    levelling->addWidget(targetLufs_);
    levelling->addWidget(level_);
    levelling->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    layout->addWidget(table_);
    layout->addLayout(levelling);
    layout->addLayout(buttons);

    connect(filter_, &QLineEdit::textChanged, this, &ChantsWindow::ApplyFilter);
    connect(play_, &QPushButton::clicked, this, [this] { chants_.Play(SelectedChant()); });
    // Takes all the chosen chants, where Play takes a single one.
    connect(remove_, &QPushButton::clicked, this, [this] { chants_.Remove(ChosenChants()); });
    // Delete in the table is Remove, question and all.
    auto* removeKey = new QShortcut(QKeySequence::Delete, table_);
    // The key works while the table itself has the focus, so Delete in the filter still deletes
    // text there.
    removeKey->setContext(Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, this, [this] {
        // The shortcut does not pass through the button, so the button's state is asked here.
        // Otherwise the key would work while Remove is disabled.
        if (remove_->isEnabled()) {
            chants_.Remove(ChosenChants());
        }
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &ChantsWindow::ShowChosen);
    connect(clearHistory_, &QPushButton::clicked, this, [this] { chants_.ClearHistory(); });
    connect(repair_, &QPushButton::clicked, this,
            [this] { chants_.Repair(dropMissing_->isChecked()); });
    connect(undo_, &QPushButton::clicked, this, [this] { chants_.Undo(); });
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this] { chants_.Play(SelectedChant()); });
    // Last, because the reload calls back into the view, which needs its controls and connections
    // in place.
    Reload();
}

void ChantsWindow::CreateLevelControls() {
    target_ = new QComboBox(this);
    target_->setObjectName(QStringLiteral("targetCombo"));
    // These entries must stay in the order of `kTargetModes`, since a mode is found by the index
    // of its entry.
    for (const TextKey key : {TextKey::TargetOff, TextKey::TargetLufs, TextKey::TargetGame}) {
        target_->addItem(ToText(texts_[key]));
    }
    targetLufs_ = new QDoubleSpinBox(this);
    targetLufs_->setObjectName(QStringLiteral("targetLufsSpin"));
    targetLufs_->setRange(kQuietestLoudness, -0.1);
    targetLufs_->setDecimals(1);
    targetLufs_->setSingleStep(0.5);
    targetLufs_->setSuffix(QStringLiteral(" LUFS"));
    level_ = new QPushButton(ToText(texts_[TextKey::LevelButton]), this);
    level_->setObjectName(QStringLiteral("levelButton"));
    // The range must be set by now, or the spin box would clamp the stored number to its default
    // one. The controls take the setting's values before any signal is connected.
    ShowTarget();
    connect(target_, &QComboBox::currentIndexChanged, this, &ChantsWindow::TakeTarget);
    connect(targetLufs_, &QDoubleSpinBox::valueChanged, this, &ChantsWindow::TakeTarget);
    connect(level_, &QPushButton::clicked, this, &ChantsWindow::Level);
}

void ChantsWindow::ShowTarget() {
    // Without the blockers, setting the combo would run `TakeTarget` while the spin box still held
    // its old number, and that number would overwrite `loudness_.lufs` before it could be shown.
    const QSignalBlocker comboQuiet(target_);
    const QSignalBlocker spinQuiet(targetLufs_);
    for (int i = 0; i < static_cast<int>(std::size(kTargetModes)); ++i) {
        if (kTargetModes[i] == loudness_.mode) {
            target_->setCurrentIndex(i);
        }
    }
    targetLufs_->setValue(loudness_.lufs);
    // The spin box holds a number at all times.
    const LevelControls controls = LevelControlsFor(loudness_, chants_.Levelling(), true);
    targetLufs_->setEnabled(controls.numberEnabled);
    level_->setEnabled(controls.levelEnabled);
}

void ChantsWindow::TakeTarget() {
    const int chosen = target_->currentIndex();
    // The index is -1 when the combo has no current entry; the mode then stays as it was.
    if (chosen >= 0 && chosen < static_cast<int>(std::size(kTargetModes))) {
        loudness_.mode = kTargetModes[chosen];
    }
    loudness_.lufs = targetLufs_->value();
    // The chosen mode decides whether the number and Level can be used, so the controls are
    // brought up to date after each change.
    ShowTarget();
}

bool ChantsWindow::Confirm(const std::string& question) {
    return questions_.Confirm(this, ToText(question));
}

void ChantsWindow::ShowChants() {
    const Catalogue& catalogue = chants_.catalogue();
    // With sorting on, a row could move as soon as its cell in the sorted column was set, and its
    // remaining cells would land in another chant's row.
    table_->setSortingEnabled(false);
    rows_ = ChantRows(catalogue, texts_);
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (const ChantRow& chant : rows_) {
        // While the table is being filled, a chant's row is its index. Once sorting is back on
        // that no longer holds: chant 2 may stand in row 0, and just the index stored in its cells
        // still says 2.
        const int row = static_cast<int>(chant.chant);
        for (std::size_t column = 0; column < kChantColumnCount; ++column) {
            auto* item = new SortedItem(ToText(chant.texts[column]),
                                        static_cast<qulonglong>(chant.places[column]));
            item->setData(kChantIndexRole, static_cast<qulonglong>(chant.chant));
            // The table owns the item from here on and deletes the one it replaces.
            table_->setItem(row, static_cast<int>(column), item);
        }
    }
    // Switching sorting on sorts at once, by the column and direction the header shows, so the
    // user's order survives a reload.
    table_->setSortingEnabled(true);
    table_->resizeColumnsToContents();
    // The rows are other chants now: a chosen row or the current one would point at the chant
    // that moved into its place.
    table_->clearSelection();
    table_->setCurrentItem(nullptr);
    // Comes last, when the rows have their final order and the old selection is gone; it also
    // brings Play and Remove up to date.
    ApplyFilter();
}

void ChantsWindow::ShowUndo(const UndoButton& button) {
    undo_->setText(ToText(button.caption));
    undo_->setEnabled(button.enabled);
}

void ChantsWindow::ShowClearHistory(bool enabled) {
    // A call can come while levelling runs, and the history must not be cleared then, whatever the
    // flow allows.
    clearHistory_->setEnabled(enabled && !chants_.Levelling());
}

void ChantsWindow::ShowChosen() {
    const ChosenControls controls = ChosenControlsFor(ChosenChants().size(), chants_.Levelling());
    play_->setEnabled(controls.playEnabled);
    remove_->setEnabled(controls.removeEnabled);
}

// The function returned carries no measures. It queues `TakeMeasures` on the window's thread,
// because the survey calls it from a worker and widgets may be touched just on their own thread.
// Qt drops a queued call if the window is destroyed before it is delivered.
std::function<void()> ChantsWindow::MeasuredNote() {
    return [window = QPointer<ChantsWindow>(this)] {
        QMetaObject::invokeMethod(
            window, [window] { window->TakeMeasures(); }, Qt::QueuedConnection);
    };
}

void ChantsWindow::TakeMeasures() {
    const auto measured = chants_.TakeMeasures();
    // One call takes the measures made so far, so a call queued for one of them may find nothing
    // left and returns without sorting again.
    if (measured.empty()) {
        return;
    }
    for (const auto& [index, loudness] : measured) {
        if (index < rows_.size()) {
            ShowLoudness(rows_, index, loudness, texts_);
        }
    }
    // One sort for all the measures taken, not one for each: every row's place in the loudness
    // column may have moved.
    table_->setSortingEnabled(false);
    // Goes through the whole table and not just the chants measured, since one new measure can
    // shift the places of others.
    for (int row = 0; row < table_->rowCount(); ++row) {
        QTableWidgetItem* item = table_->item(row, static_cast<int>(kLoudnessColumn));
        const auto chant =
            item == nullptr ? rows_.size() : item->data(kChantIndexRole).toULongLong();
        // A row without an item was given `rows_.size()` above, one past the last index, so this
        // test skips it.
        if (chant < rows_.size()) {
            item->setText(ToText(rows_[chant].texts[kLoudnessColumn]));
            item->setData(kSortRole, static_cast<qulonglong>(rows_[chant].places[kLoudnessColumn]));
        }
    }
    table_->setSortingEnabled(true);
    table_->resizeColumnToContents(static_cast<int>(kLoudnessColumn));
    // The sort may have moved rows, so each is checked again for the chant it now holds. The
    // selection is left alone, unlike in `ShowChants`, because the chants are the same and Qt
    // moves it along with them.
    ApplyFilter();
}

std::vector<std::size_t> ChantsWindow::ChosenChants() const {
    // The set gives the indexes once each and in ascending order, however the rows were picked or
    // sorted.
    std::set<std::size_t> chosen;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        // A row hidden by the filter stays selected in Qt. It is passed over, so Remove and Level
        // do not touch a chosen chant the user can't see: with 7, 2 and 5 selected and 5 hidden,
        // the result is 2 and 7.
        if (table_->isRowHidden(index.row())) {
            continue;
        }
        if (const QTableWidgetItem* item = table_->item(index.row(), kKindColumn)) {
            chosen.insert(item->data(kChantIndexRole).toULongLong());
        }
    }
    return {chosen.begin(), chosen.end()};
}

void ChantsWindow::Level() {
    // The event loop runs inside this call, so `done` may be entered before it returns. Nothing
    // chosen gives an empty list, which stands for all the chants.
    chants_.Level(loudness_, ChosenChants());
    if (closeRequested_) {
        // Cleared first, so that the next levelling does not close a window shown again. The close
        // ends as a rejection whatever result was asked for, as `done` kept just the request.
        closeRequested_ = false;
        QDialog::done(QDialog::Rejected);
    }
}

// The window goes on answering while the work runs, which is why `SetBusy` disables controls and
// `done` puts off a close.
bool ChantsWindow::RunAside(const std::function<void()>& work) {
    RunAsideInEventLoop(work);
    return true;
}

void ChantsWindow::SetBusy(bool busy) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{repair_, undo_, clearHistory_, dropMissing_, target_}) {
        // The number, Level, Play and Remove are missing from this list because their state
        // depends on more than being busy; `ShowTarget` and `ShowChosen` work it out below.
        control->setEnabled(!busy);
    }
    level_->setText(ToText(texts_[busy ? TextKey::Levelling : TextKey::LevelButton]));
    ShowTarget();
    ShowChosen();
    if (!busy) {
        // The loop above has enabled Undo and Clear history without asking whether there is a
        // change to act on, so the flow is asked to show the latest one again.
        chants_.ShowLatestChange();
    }
}

void ChantsWindow::done(int result) {
    if (chants_.Levelling()) {
        // Closing now would end the dialog while `Level` is still on the stack. The request is
        // noted, and `Level` carries it out when the work returns.
        closeRequested_ = true;
        return;
    }
    QDialog::done(result);
}

void ChantsWindow::ApplyFilter() {
    const std::string typed = filter_->text().toStdString();
    for (int row = 0; row < table_->rowCount(); ++row) {
        const QTableWidgetItem* item = table_->item(row, kKindColumn);
        const auto chant =
            item == nullptr ? rows_.size() : item->data(kChantIndexRole).toULongLong();
        // The index is tested first, so a row without a valid chant is hidden and `rows_` is not
        // read past its end.
        table_->setRowHidden(row, chant >= rows_.size() || !RowMatchesFilter(rows_[chant], typed));
    }
    // Hiding a row leaves the selection unchanged and sends no signal, yet it changes what
    // `ChosenChants` returns, so the buttons are updated here.
    ShowChosen();
}

const CatalogueChant* ChantsWindow::SelectedChant() const {
    // With several chosen, the current one, as the keyboard and the mouse leave it.
    const int row = table_->currentRow();
    std::optional<std::size_t> index;
    // The current row can be hidden by the filter, or deselected with Ctrl and a click, and then
    // does not count. The visible chosen chant with the lowest index is taken instead: 2 if 2 and
    // 7 are chosen.
    if (row >= 0 && !table_->isRowHidden(row) && table_->item(row, kKindColumn) != nullptr &&
        table_->item(row, kKindColumn)->isSelected()) {
        index = table_->item(row, kKindColumn)->data(kChantIndexRole).toULongLong();
    } else if (const auto chosen = ChosenChants(); !chosen.empty()) {
        index = chosen.front();
    }
    const Catalogue& catalogue = chants_.catalogue();
    // Null when nothing is chosen. Otherwise the pointer leads into the catalogue itself, so it
    // must not be kept past a reload.
    return index && *index < catalogue.chants.size() ? &catalogue.chants[*index] : nullptr;
}

}  // namespace stadivox::qt
