#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/chants_table.h"
#include "app/installed_chants.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "core/settings.h"
#include "gui/questions.h"

namespace stadivox::qt {

// The chants a game holds, "Installed chants": a sortable table of kind, ID, file, length, state
// (what the check found) and loudness (measured on a worker thread, filled in as it comes), a
// filter, Play, Remove (the chosen chants, also on Delete) and Repair, Undo, which takes back the
// game's latest change and names it, Clear history,
// and the loudness target (the player's setting, changed here) with Level, which brings the
// chosen chants, or all, to it as one change; in the language of the texts given.
class ChantsWindow final : public QDialog, private InstalledChantsView {
    Q_OBJECT
public:
    ChantsWindow(GameFolder game, audio::PreviewPlayer& player, MessageService& messages,
                 Questions& questions, const LanguageTexts& texts, LoudnessSetting& loudness,
                 QWidget* parent = nullptr);

    // Reads the game again and measures its chants anew.
    void Reload() { chants_.Reload(); }

    // A close asked for while levelling waits until the levelling has ended.
    void done(int result) override;

private:
    // What the flows of the window ask of it.
    bool Confirm(const std::string& question) override;
    void ShowChants() override;
    void ShowUndo(const UndoButton& button) override;
    void ShowClearHistory(bool enabled) override;
    std::function<void()> MeasuredNote() override;
    void SetBusy(bool busy) override;
    bool RunAside(const std::function<void()>& work) override;

    void CreateLevelControls();
    void ShowTarget();
    void TakeTarget();
    // Shows the measures the survey has made so far.
    void TakeMeasures();
    // The chosen rows' chants (indexes in the catalogue); empty when none is chosen.
    std::vector<std::size_t> ChosenChants() const;
    void Level();
    void ApplyFilter();
    const CatalogueChant* SelectedChant() const;
    // Play and Remove as the chosen chants allow.
    void ShowChosen();

    Questions& questions_;
    const LanguageTexts& texts_;
    // The table's rows as the app layer orders and filters them, in the catalogue's order.
    std::vector<ChantRow> rows_;
    QLineEdit* filter_;
    QTableWidget* table_;
    QPushButton* play_;
    QPushButton* remove_;
    QPushButton* repair_;
    QPushButton* undo_;
    QPushButton* clearHistory_;
    QCheckBox* dropMissing_;
    LoudnessSetting& loudness_;
    QComboBox* target_ = nullptr;
    QDoubleSpinBox* targetLufs_ = nullptr;
    QPushButton* level_ = nullptr;
    bool closeRequested_ = false;
    // Last, so its survey stops first.
    InstalledChants chants_;
};

}  // namespace stadivox::qt
