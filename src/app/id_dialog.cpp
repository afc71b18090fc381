/*
 * Runs one modal showing of the ID dialog, from the chosen source to the outcome handed back.
 * AskAndInstall fills the members and blocks in ShowModal; meanwhile Confirm and RequestClose work
 * on those same members. What Confirm leaves in status_ and loudness_ is returned once the view
 * has closed.
 */
#include "app/id_dialog.h"

#include "app/install_feedback.h"
#include "app/window_levelling.h"

namespace stadivox {

void IdDialog::SetTexts(const LanguageTexts& texts) {
    texts_ = texts;
    view_.ShowCaptions(texts_);
}

IdDialogOutcome IdDialog::AskAndInstall(std::string source, GameFolder game,
                                        LoudnessSetting loudness) {
    source_ = std::move(source);
    game_ = std::move(game);
    loudness_ = loudness;
    status_.reset();
    closeRequested_ = false;
    view_.ClearId();
    view_.ShowLevelling(OnTheWayInText(loudness_, texts_));
    view_.ShowModal();
    view_.ClearId();
    // Without a game Confirm does nothing, so one that arrives between showings installs nothing.
    game_.reset();
    return {std::move(status_), loudness_};
}

void IdDialog::Confirm() {
    if (installing_ || !game_) {
        return;
    }
    installing_ = true;
    // The switched-off mode lasts for later tries in this showing and goes back to the caller in
    // the outcome.
    if (loudness_.mode != LoudnessMode::Off && !view_.LevellingKept()) {
        loudness_.mode = LoudnessMode::Off;
    }
    InstallRequest request{source_, *game_, view_.TypedId(), view_.ChosenKind()};
    // Whether a chant was there before: the status line says Undo brings it back.
    const bool replacing =
        !request.id.empty() &&
        IsExistingFile(PathFromUtf8(request.game.ChantFile(request.kind, request.id)));
    const InstallResult result = InstallLevelledBySetting(
        request, loudness_, [this](const std::function<void()>& work) { view_.RunAside(work); },
        [this](const std::string& source, const std::string& target) {
            return view_.Decode(source, target);
        });
    installing_ = false;
    // A try without an ID gives no status, so the line from an earlier try is kept.
    if (auto status = StatusFor(result, request, replacing, texts_)) {
        status_ = std::move(status);
    }
    const InstallFeedback feedback = FeedbackFor(result, texts_);
    if (feedback.message) {
        messages_.Show(*feedback.message);
        view_.MessageClosed();
    }
    if (feedback.closesDialog || closeRequested_) {
        RequestClose();
    }
}

void IdDialog::RequestClose() {
    if (installing_) {
        closeRequested_ = true;
        return;
    }
    view_.Close();
}

}  // namespace stadivox
