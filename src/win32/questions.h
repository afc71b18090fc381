#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/chant.h"
#include "app/language_texts.h"

namespace stadivox::win32 {

// The questions the windows ask before acting, in the system's own boxes.

// Yes or no, No the default; no when the box is closed.
bool Confirm(HWND owner, const std::string& question);

// Player or team, the buttons named in the current language; empty when the user cancels.
std::optional<ChantKind> ChooseKind(HWND owner, const LanguageTexts& texts);

// The buttons of the kind question, for those who answer it.
inline constexpr int kPlayerAnswerId = 1001;
inline constexpr int kTeamAnswerId = 1002;

}  // namespace stadivox::win32
