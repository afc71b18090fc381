#pragma once

#include <QWidget>

#include <expected>
#include <string>

#include "core/install_many.h"
#include "app/language_texts.h"

namespace stadivox {

// Installs a batch with a progress window, on all cores, while the windows stay responsive;
// returns when the batch has ended.
std::expected<BatchResult, std::string> InstallBatchWithProgress(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts,
                                                                 QWidget* parent);

}  // namespace stadivox
