#include "app/installed_chants.h"

#include <algorithm>
#include <expected>

#include "app/chant_texts.h"

namespace stadivox {

void InstalledChants::Reload() {
    // The files may change under a running survey: its measures would be stale.
    survey_.reset();
    auto catalogue = ReadCatalogue(game_);
    if (!catalogue) {
        messages_.Show(ErrorMessage(catalogue.error()));
    }
    catalogue_ = std::move(catalogue).value_or(Catalogue{});
    view_.ShowChants();
    ShowLatestChange();
    if (std::any_of(catalogue_.chants.begin(), catalogue_.chants.end(), HasPlayableFile)) {
        survey_ = std::make_unique<LoudnessSurvey>(game_, catalogue_, view_.MeasuredNote());
    }
}

LevelControls LevelControlsFor(const LoudnessSetting& setting, bool levelling, bool numberReads) {
    const bool inLufs = setting.mode == LoudnessMode::Lufs;
    return {!levelling && inLufs,
            !levelling && setting.mode != LoudnessMode::Off && (!inLufs || numberReads)};
}

ChosenControls ChosenControlsFor(std::size_t chosen, bool levelling) {
    const bool any = chosen > 0 && !levelling;
    return {any, any};
}

std::vector<LoudnessSurvey::Measured> InstalledChants::TakeMeasures() {
    return survey_ ? survey_->Take() : std::vector<LoudnessSurvey::Measured>{};
}

void InstalledChants::ShowLatestChange() {
    view_.ShowUndo(UndoButtonFor(game_, texts_));
    view_.ShowClearHistory(DroppableChanges(game_) > 0);
}

void InstalledChants::Play(const CatalogueChant* chant) {
    if (chant != nullptr) {
        PlayChant(game_, *chant, player_);
    }
}

void InstalledChants::Remove(const std::vector<std::size_t>& chosen) {
    // The catalogue is read again before the message: the chants are kept by value.
    std::vector<ChantRef> which;
    for (const std::size_t index : chosen) {
        if (index < catalogue_.chants.size()) {
            which.push_back(catalogue_.chants[index].chant);
        }
    }
    if (which.empty() || !MayChange()) {
        return;
    }
    if (!view_.Confirm(RemoveQuestion(which, texts_))) {
        return;
    }
    ReloadAndShow(RemoveChantFiles(game_, which, player_, survey_));
}

void InstalledChants::Repair(bool dropMissing) {
    if (!MayChange()) {
        return;
    }
    ReloadAndShow(RepairGame(game_, dropMissing, survey_, texts_));
}

void InstalledChants::Undo() {
    ReloadAndShow(UndoLatest(game_, player_, survey_));
}

void InstalledChants::Level(const LoudnessSetting& setting,
                            const std::vector<std::size_t>& chosen) {
    const auto target = TargetOf(setting);
    if (!target || levelling_ || !MayChange()) {
        return;
    }
    // A chant being levelled may be the one playing; measures of the old files are stale.
    player_.Stop();
    survey_.reset();
    std::expected<LevelOutcome, std::string> outcome;
    levelling_ = true;
    view_.SetBusy(true);
    const bool windowStays = view_.RunAside(
        [&] { outcome = LevelChosenChants(game_, catalogue_, chosen, *target, texts_); });
    levelling_ = false;
    view_.SetBusy(false);
    if (windowStays) {
        ReloadAndShow(LevelEndMessage(outcome, texts_));
    }
}

void InstalledChants::ClearHistory() {
    const std::size_t held = DroppableChanges(game_);
    if (held == 0 || !view_.Confirm(Filled(texts_[TextKey::ClearHistoryQuestion],
                                           {{"%COUNT%", std::to_string(held)}}))) {
        return;
    }
    ReloadAndShow(ClearGameHistory(game_, texts_));
}

bool InstalledChants::MayChange() {
    const auto question = InterruptedChangeQuestion(game_, texts_);
    if (!question) {
        return true;
    }
    if (view_.Confirm(*question)) {
        Undo();
    }
    return false;
}

void InstalledChants::ReloadAndShow(const std::optional<Message>& message) {
    Reload();
    if (message) {
        messages_.Show(*message);
    }
}

}  // namespace stadivox
