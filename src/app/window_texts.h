#pragma once

namespace stadivox {

// Texts of the windows that no language file changes: every shell shows exactly these.
inline constexpr char kMainWindowCaption[] =
    "Stadivox v.1.0  ( https://github.com/stadivox/stadivox )";
inline constexpr char kCreditText[] = "Stadivox      github.com/stadivox/stadivox";
inline constexpr char kEnglishSwitchText[] = "English";
inline constexpr char kRussianSwitchText[] = "Русский";
inline constexpr char kIdDialogCaption[] = "Enter ID";
inline constexpr char kIdLabelText[] = "ID:";
inline constexpr char kEncodingCaption[] = "Encoding to waw...";

}  // namespace stadivox
