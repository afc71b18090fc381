#include "app/id_dialog.h"

#include "app/install_feedback.h"
#include "app/window_levelling.h"

namespace stadivox {

void IdDialog::SetTexts(const LanguageTexts& texts) {
    texts_ = texts;
    view_.ShowCaptions(texts_);
}

void IdDialog::AskAndInstall(std::string source, GameFolder game, LoudnessSetting loudness) {
    source_ = std::move(source);
    game_ = std::move(game);
    loudness_ = loudness;
    closeRequested_ = false;
    view_.ClearId();
    view_.ShowModal();
    view_.ClearId();
    game_.reset();
}

void IdDialog::Confirm() {
    if (installing_ || !game_) {
        return;
    }
    installing_ = true;
    const InstallResult result = InstallLevelledBySetting(
        InstallRequest{source_, *game_, view_.TypedId(), view_.ChosenKind()}, loudness_,
        [this](const std::function<void()>& work) { view_.RunAside(work); },
        [this](const std::string& source, const std::string& target) {
            return view_.Decode(source, target);
        });
    installing_ = false;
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
