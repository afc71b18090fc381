#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/chant_catalogue.h"
#include "core/install_many.h"
#include "core/language_texts.h"
#include "core/message.h"

namespace stadivox {

// What the windows show about the chants of a game, the same words in every shell.
inline constexpr char kChantsWindowCaption[] = "Installed chants";
inline constexpr char kBatchProgressText[] = "Installing chants...";
inline constexpr char kBareIdKindQuestion[] = "Whose chants are the files named by a bare ID?";
inline constexpr char kDropMissingText[] = "also remove lines without a file";

// What a finding means, in a few words for the state column.
std::string_view FindingText(Finding finding);
// The state column: "ok", or each finding's words.
std::string StateText(const CatalogueChant& chant);
// The first file's length from its header, "12.3 s"; empty when it is no WAV file.
std::string LengthText(const CatalogueChant& chant);
// The files' names as the lists show them.
std::string FilesText(const CatalogueChant& chant);

// The question asked before a chant is removed.
std::string RemoveQuestion(const ChantRef& chant);

// "3 installed, 1 replaced, 1 skipped" and a line for each skipped file with its reason.
std::string BatchSummary(const BatchResult& result);
// The box that ends a batch: the summary, a warning when something was skipped; when the batch
// could not run at all, the language's ErrorFile text.
Message BatchEndMessage(const std::expected<BatchResult, std::string>& result,
                        const LanguageTexts& texts);

}  // namespace stadivox
