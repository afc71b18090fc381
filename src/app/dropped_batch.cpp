#include "app/dropped_batch.h"

#include "app/chant_texts.h"
#include "app/install_feedback.h"
#include "app/window_levelling.h"

namespace stadivox {

namespace {

// A bare ID is a file that names a chant only once its kind is given.
bool HoldsBareId(const std::vector<fs::path>& files) {
    return PlanFromFiles(files, ChantKind::Player).items.size() !=
           PlanFromFiles(files, std::nullopt).items.size();
}

std::string StatusOf(const std::expected<BatchResult, std::string>& result,
                     const LanguageTexts& texts) {
    if (!result) {
        return texts[TextKey::StatusBatchFailed];
    }
    const std::string summary = BatchSummary(*result, texts);
    return summary.substr(0, summary.find('\n')) +
           HistoryDroppedText(result->historyDropped, texts);
}

}  // namespace

DroppedBatchOutcome InstallDroppedBatch(const std::vector<fs::path>& files,
                                        const LoudnessSetting& loudness, const LanguageTexts& texts,
                                        const DroppedBatchSteps& steps) {
    std::optional<ChantKind> kind;
    if (HoldsBareId(files)) {
        kind = steps.chooseKind();
        if (!kind) {
            return {};
        }
    }
    const auto result = steps.install(LevelledBySetting(PlanFromFiles(files, kind), loudness));
    Message summary = BatchEndMessage(result, texts);
    std::string status = StatusOf(result, texts);
    if (const auto levelled = OnTheWayInText(loudness, texts); levelled && result) {
        summary.text += "\n" + *levelled;
        status += "; " + *levelled;
    }
    return {std::move(summary), std::move(status)};
}

}  // namespace stadivox
