#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "gui/questions.h"

namespace stadivox {

// The chants a game holds, "Installed chants": a sortable table of kind, ID, file, length and
// state (what the check found), a filter, Play, Remove and Repair, and Undo, which takes back the
// game's latest change and names it; in the language of the texts given.
class ChantsWindow final : public QDialog {
    Q_OBJECT
public:
    ChantsWindow(GameFolder game, audio::PreviewPlayer& player, MessageService& messages,
                 Questions& questions, const LanguageTexts& texts, QWidget* parent = nullptr);

    // Reads the game again.
    void Reload();

private:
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
};

}  // namespace stadivox
