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

#include "audio/preview_player.h"
#include "app/window_levelling.h"
#include "core/chant_catalogue.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "core/settings.h"
#include "gui/questions.h"

namespace stadivox {

// The chants a game holds, "Installed chants": a sortable table of kind, ID, file, length, state
// (what the check found) and loudness (measured on a worker thread, filled in as it comes), a
// filter, Play, Remove and Repair, Undo, which takes back the game's latest change and names it,
// and the loudness target (the player's setting, changed here) with Level, which brings the
// chosen chants, or all, to it as one change; in the language of the texts given.
class ChantsWindow final : public QDialog {
    Q_OBJECT
public:
    ChantsWindow(GameFolder game, audio::PreviewPlayer& player, MessageService& messages,
                 Questions& questions, const LanguageTexts& texts, LoudnessSetting& loudness,
                 QWidget* parent = nullptr);
    ~ChantsWindow() override;

    // Reads the game again and measures its chants anew.
    void Reload();

    // A close asked for while levelling waits until the levelling has ended.
    void done(int result) override;

private:
    void CreateLevelControls();
    void ShowTarget();
    void TakeTarget();
    // Shows the measures the survey has made so far.
    void TakeMeasures();
    // The chosen rows' chants (indexes in the catalogue); empty when none is chosen.
    std::vector<std::size_t> ChosenChants() const;
    void Level();
    // Runs `work` on a worker thread while this window handles its events, its buttons off.
    void RunAside(const std::function<void()>& work);
    void SetBusy(bool busy);
    void ApplyFilter();
    const CatalogueChant* SelectedChant() const;
    void PlaySelected();
    void RemoveSelected();
    void Repair();
    void Undo();
    // Names the change Undo would take back, or disables it when there is none.
    void ShowLatestChange();
    void ShowError(const std::string& text);

    GameFolder game_;
    audio::PreviewPlayer& player_;
    MessageService& messages_;
    Questions& questions_;
    const LanguageTexts& texts_;
    Catalogue catalogue_;
    QLineEdit* filter_;
    QTableWidget* table_;
    QPushButton* play_;
    QPushButton* remove_;
    QPushButton* repair_;
    QPushButton* undo_;
    QCheckBox* dropMissing_;
    LoudnessSetting& loudness_;
    QComboBox* target_ = nullptr;
    QDoubleSpinBox* targetLufs_ = nullptr;
    QPushButton* level_ = nullptr;
    bool levelling_ = false;
    bool closeRequested_ = false;
    // Destroyed first: its worker may still tell this window of a measure.
    std::unique_ptr<audio::LoudnessSurvey> survey_;
};

}  // namespace stadivox
