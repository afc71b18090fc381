#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_texts.h"
#include "app/message.h"
#include "core/change_history.h"
#include "core/chant_catalogue.h"
#include "core/install_many.h"

namespace stadivox {

// What the windows show about the chants of a game, the same words in every shell, in the
// language of `texts`.

// What a finding means, in a few words for the state column.
std::string_view FindingText(Finding finding, const LanguageTexts& texts);
// The state column: "ok", or each finding's words.
std::string StateText(const CatalogueChant& chant, const LanguageTexts& texts);
// The first file's length from its header, "12.3 s" under a minute and "20:00" from a minute
// on; empty when it is no WAV file.
std::string LengthText(const CatalogueChant& chant, const LanguageTexts& texts);
// The files' names as the lists show them.
std::string FilesText(const CatalogueChant& chant);
// The kind column: the language's Player or Team.
const std::string& KindText(ChantKind kind, const LanguageTexts& texts);
// The kind in the middle of a sentence: "player", "team".
const std::string& KindWord(ChantKind kind, const LanguageTexts& texts);

// A change of the history as the Undo button names it, in the language: "install of player 7",
// "batch of 24 chants". A record whose chant cannot be told keeps the words it was kept with.
std::string ChangeWords(const ChangeRecord& change, const LanguageTexts& texts);

// The question asked before a chant is removed.
std::string RemoveQuestion(const ChantRef& chant, const LanguageTexts& texts);
// The one question asked before several chants are removed as one change, naming them.
std::string RemoveQuestion(const std::vector<ChantRef>& chants, const LanguageTexts& texts);

// "3 installed, 1 replaced, 1 skipped" and a line for each skipped file with its reason.
std::string BatchSummary(const BatchResult& result, const LanguageTexts& texts);
// The box after a repair: the lines it added and removed, then the chants it left without a
// line (files the game cannot play), each with its state, in a warning.
Message RepairEndMessage(const ChantChange& change, const LanguageTexts& texts);

// The box that ends a batch: the summary, a warning when something was skipped; when the batch
// could not run at all, the language's ErrorFile text.
Message BatchEndMessage(const std::expected<BatchResult, std::string>& result,
                        const LanguageTexts& texts);

}  // namespace stadivox
