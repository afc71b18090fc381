#include "app/chant_actions.h"

#include <algorithm>

#include "app/chant_texts.h"
#include "core/change_history.h"

namespace stadivox {

void PlayChant(const GameFolder& game, const CatalogueChant& chant, audio::PreviewPlayer& player) {
    if (!chant.files.empty()) {
        player.Play(game.SoundsFolder() + chant.files.front().name);
    }
}

std::optional<Message> RemoveChantFiles(const GameFolder& game, const std::vector<ChantRef>& chants,
                                        audio::PreviewPlayer& player,
                                        std::unique_ptr<LoudnessSurvey>& survey) {
    player.Stop();
    survey.reset();
    if (const auto removed = RemoveChants(game, chants); !removed) {
        return ErrorMessage(removed.error());
    }
    return std::nullopt;
}

std::optional<Message> RepairGame(const GameFolder& game, bool dropMissing,
                                  std::unique_ptr<LoudnessSurvey>& survey,
                                  const LanguageTexts& texts) {
    survey.reset();
    const auto repaired = RepairChants(game, dropMissing);
    if (!repaired) {
        return ErrorMessage(repaired.error());
    }
    return RepairEndMessage(*repaired, texts);
}

std::optional<Message> UndoLatest(const GameFolder& game, audio::PreviewPlayer& player,
                                  std::unique_ptr<LoudnessSurvey>& survey) {
    // The change may have installed the file that is playing or being measured.
    player.Stop();
    survey.reset();
    if (const auto undone = UndoLatestChange(game); !undone) {
        return ErrorMessage(undone.error());
    }
    return std::nullopt;
}

std::size_t DroppableChanges(const GameFolder& game) {
    const auto changes = ListChanges(game);
    if (!changes) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(
        changes->begin(), changes->end(),
        [](const ChangeRecord& change) { return change.readable && change.finished; }));
}

Message ClearGameHistory(const GameFolder& game, const LanguageTexts& texts) {
    const auto dropped = KeepLatestChanges(game, 0);
    if (!dropped) {
        return ErrorMessage(dropped.error());
    }
    return Message{
        std::nullopt,
        Filled(texts[TextKey::ClearHistoryDone], {{"%COUNT%", std::to_string(dropped->size())}}),
        MessageIcon::Information, MessageModality::TaskModal, kApplicationTitle};
}

std::optional<std::string> InterruptedChangeQuestion(const GameFolder& game,
                                                     const LanguageTexts& texts) {
    const auto latest = LatestChange(game);
    if (!latest || !latest->has_value() || (*latest)->finished) {
        return std::nullopt;
    }
    return Filled(texts[TextKey::InterruptedQuestion],
                  {{"%CHANGE%", ChangeWords(**latest, texts)}});
}

UndoButton UndoButtonFor(const GameFolder& game, const LanguageTexts& texts) {
    const auto latest = LatestChange(game);
    if (latest && latest->has_value()) {
        return {texts[TextKey::UndoButton] + " " + ChangeWords(**latest, texts), true};
    }
    return {texts[TextKey::UndoButton], false};
}

Message ErrorMessage(const std::string& text) {
    return Message{std::nullopt, text, MessageIcon::Error, MessageModality::TaskModal,
                   kApplicationTitle};
}

}  // namespace stadivox
