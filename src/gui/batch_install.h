#pragma once

#include <QWidget>

#include <expected>
#include <string>

#include "app/language_texts.h"
#include "core/install_many.h"

namespace stadivox::qt {

// Installs a batch with a progress window, on all cores, while the windows stay responsive;
// returns when the batch has ended.
std::expected<BatchResult, std::string> InstallBatchWithProgress(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts,
                                                                 QWidget* parent);

}  // namespace stadivox::qt
