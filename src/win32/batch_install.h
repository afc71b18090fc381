#pragma once

#include <windows.h>

#include <expected>
#include <string>

#include "app/language_texts.h"
#include "core/install_many.h"

namespace stadivox::win32 {

// Installs a batch on all cores with a progress window that cannot be closed; the windows
// handle their messages meanwhile. Returns when the batch has ended; a quit request that came
// meanwhile is posted again then.
std::expected<BatchResult, std::string> InstallBatchWithProgress(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts,
                                                                 HWND owner);

}  // namespace stadivox::win32
