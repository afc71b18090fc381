#include "app/dropped_batch.h"

#include "app/chant_texts.h"
#include "app/window_levelling.h"

namespace stadivox {

std::optional<Message> InstallDroppedBatch(const std::vector<fs::path>& files,
                                           const LoudnessSetting& loudness,
                                           const LanguageTexts& texts,
                                           const DroppedBatchSteps& steps) {
    const auto kind = steps.chooseKind();
    if (!kind) {
        return std::nullopt;
    }
    return BatchEndMessage(steps.install(LevelledBySetting(PlanFromFiles(files, kind), loudness)),
                           texts);
}

}  // namespace stadivox
