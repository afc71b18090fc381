#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/chant_actions.h"
#include "app/language_texts.h"
#include "app/message.h"
#include "app/window_levelling.h"
#include "audio/preview_player.h"
#include "core/chant_catalogue.h"
#include "core/game_folder.h"
#include "core/settings.h"

namespace stadivox {

// What the Installed chants window's flows need of the shell's window and its controls.
class InstalledChantsView {
public:
    virtual ~InstalledChantsView() = default;

    // A yes or no question over the window.
    virtual bool Confirm(const std::string& question) = 0;
    // Fills the list with the catalogue just read: nothing stays chosen, and the loudness column
    // waits for its measures.
    virtual void ShowChants() = 0;
    virtual void ShowUndo(const UndoButton& button) = 0;
    // Clear history takes input only while the history holds a change it can drop.
    virtual void ShowClearHistory(bool enabled) = 0;
    // What the survey's worker calls after each measure: it only posts the window a note, on
    // whose arrival the window shows what TakeMeasures gives. Asked for on the window's thread.
    virtual std::function<void()> MeasuredNote() = 0;
    // The buttons off while the chants are levelled, and on again after.
    virtual void SetBusy(bool busy) = 0;
    // Runs `work` on a worker thread while the window serves its events; false when the window
    // went meanwhile.
    virtual bool RunAside(const std::function<void()>& work) = 0;
};

// Which of the loudness target's controls take input: the number only for a target in LUFS,
// Level only for a target that is on (and, in LUFS, a number that reads); neither while the
// chants are levelled.
struct LevelControls {
    bool numberEnabled = false;
    bool levelEnabled = false;

    bool operator==(const LevelControls&) const = default;
};
// `numberReads`: the number typed for a target in LUFS is one.
LevelControls LevelControlsFor(const LoudnessSetting& setting, bool levelling, bool numberReads);

// Which of the buttons that act on the chosen chants take input: Play and Remove only while a
// chant is chosen, neither while the chants are levelled.
struct ChosenControls {
    bool playEnabled = false;
    bool removeEnabled = false;

    bool operator==(const ChosenControls&) const = default;
};
ChosenControls ChosenControlsFor(std::size_t chosen, bool levelling);

// The Installed chants window's state and what its buttons do, the same in every shell: the
// game's chants as last read, their loudness measured aside, and each action from the chosen
// chant to the message shown (through `messages`), the game read again after every change.
class InstalledChants {
public:
    InstalledChants(GameFolder game, audio::PreviewPlayer& player, const LanguageTexts& texts,
                    MessageService& messages, InstalledChantsView& view)
        : game_(std::move(game)),
          player_(player),
          texts_(texts),
          messages_(messages),
          view_(view) {}
    InstalledChants(const InstalledChants&) = delete;
    InstalledChants& operator=(const InstalledChants&) = delete;

    const Catalogue& catalogue() const { return catalogue_; }
    // Whether every chant shown has been measured.
    bool MeasuringFinished() const { return !survey_ || survey_->Finished(); }
    bool Levelling() const { return levelling_; }

    // Reads the game again and measures its chants anew.
    void Reload();
    // Stops the survey after the chant it is measuring, before the window goes.
    void StopMeasuring() { survey_.reset(); }
    // The measures made since the last call.
    std::vector<LoudnessSurvey::Measured> TakeMeasures();
    // Names the change Undo would take back, or disables it when there is none.
    void ShowLatestChange();

    // Each takes the chant the window has chosen (none: nothing happens).
    void Play(const CatalogueChant* chant);
    // Removes the chosen chants (indexes in the catalogue) as one change, after one question
    // that names them.
    void Remove(const std::vector<std::size_t>& chosen);
    void Repair(bool dropMissing);
    void Undo();
    // Drops every change the history can drop, after the player's yes: Undo has nothing left to
    // take back, the chants stay as they are.
    void ClearHistory();
    // Brings the chosen chants (indexes in the catalogue; all when none is chosen) to the
    // setting's target as one change, off the window's thread, then shows the report. Nothing
    // while the setting is off or a levelling runs.
    void Level(const LoudnessSetting& setting, const std::vector<std::size_t>& chosen);

private:
    // False when the latest change was stopped part-way: nothing may change on top of it, so
    // the player is asked whether to undo it now (and it is, on a yes).
    bool MayChange();
    // The game read again after a change, then what the change said, if anything.
    void ReloadAndShow(const std::optional<Message>& message);

    GameFolder game_;
    audio::PreviewPlayer& player_;
    const LanguageTexts& texts_;
    MessageService& messages_;
    InstalledChantsView& view_;
    Catalogue catalogue_;
    bool levelling_ = false;
    // Destroyed first: its worker may still note a measure.
    std::unique_ptr<LoudnessSurvey> survey_;
};

}  // namespace stadivox
