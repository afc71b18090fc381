#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "app/language_texts.h"
#include "core/chant.h"

namespace stadivox::win32 {

// The questions the windows ask before acting, in the system's own boxes.

// Yes or no, No the default; no when the box is closed.
bool Confirm(HWND owner, const std::string& question);

// A kind of chant, a button for each, named in the current language; empty when the user
// cancels.
std::optional<ChantKind> ChooseKind(HWND owner, const LanguageTexts& texts);

// The buttons of the kind question, one a kind in the order of kChantKinds, for those who answer
// it.
inline constexpr int kFirstKindAnswerId = 1001;
constexpr int KindAnswerId(ChantKind kind) {
    return kFirstKindAnswerId + static_cast<int>(&FactsOf(kind) - kChantKinds.data());
}

}  // namespace stadivox::win32
