#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "app/message.h"
#include "core/chant.h"
#include "core/file_system.h"
#include "core/install_many.h"
#include "core/settings.h"

namespace stadivox {

// What the shell does for a batch of dropped files: asks the player which kind a bare ID is
// (none: the drop is dropped), and installs the plan with its progress window, as one action of
// its main window.
struct DroppedBatchSteps {
    std::function<std::optional<ChantKind>()> chooseKind;
    std::function<std::expected<BatchResult, std::string>(const BatchPlan& plan)> install;
};

// What a drop ended with: the summary box and the main window's status line; both empty when
// the player chose no kind, and nothing was installed.
struct DroppedBatchOutcome {
    std::optional<Message> summary;
    std::optional<std::string> status;
};

// Files dropped on the main window go in as one batch, levelled as the setting asks (which the
// summary and the status line say). The kind of a bare ID is asked only when a file is one.
DroppedBatchOutcome InstallDroppedBatch(const std::vector<fs::path>& files,
                                        const LoudnessSetting& loudness, const LanguageTexts& texts,
                                        const DroppedBatchSteps& steps);

}  // namespace stadivox
