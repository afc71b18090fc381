#include "app/chant_actions.h"

#include "app/chant_texts.h"
#include "core/change_history.h"

namespace stadivox {

void PlayChant(const GameFolder& game, const CatalogueChant& chant, audio::PreviewPlayer& player) {
    if (!chant.files.empty()) {
        player.Play(game.SoundsFolder() + chant.files.front().name);
    }
}

std::optional<Message> RemoveChantFiles(const GameFolder& game, const ChantRef& chant,
                                        audio::PreviewPlayer& player,
                                        std::unique_ptr<LoudnessSurvey>& survey) {
    player.Stop();
    survey.reset();
    if (const auto removed = RemoveChant(game, chant); !removed) {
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
