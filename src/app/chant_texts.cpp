/*
 * Turns catalogue findings, history records and the results of batches and repairs into the words
 * the windows show. No state is kept: the functions pick a text from `texts` by key and, where it
 * has %...% places, fill them through Filled. The small ones feed the larger: FindingText supplies
 * the parts StateText joins, RepairEndMessage lists that state beside each chant it names, and
 * BatchSummary becomes the body of BatchEndMessage. ChangeWords falls back on the words stored in
 * the record when its files do not tell which chant was meant.
 */
#include "app/chant_texts.h"

#include <charconv>
#include <set>

#include "app/install_feedback.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

// The separator is added only once `text` holds something, so "a" and "b" give "a, b", one part
// stands alone and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

}  // namespace

// The view points into `texts` and must not outlive it. A value outside the listed findings gives
// an empty view rather than undefined behaviour at the end of the function.
std::string_view FindingText(Finding finding, const LanguageTexts& texts) {
    switch (finding) {
        case Finding::FileWithoutLine:
            return texts[TextKey::StateNoListLine];
        case Finding::LineWithoutFile:
            return texts[TextKey::StateNoFile];
        case Finding::LineTwice:
            return texts[TextKey::StateListedTwice];
        case Finding::NameCase:
            return texts[TextKey::StateNameCase];
        case Finding::NotPlayable:
            return texts[TextKey::StateNotPlayable];
        case Finding::SizeMismatch:
            return texts[TextKey::StateSizeMismatch];
    }
    return {};
}

std::string StateText(const CatalogueChant& chant, const LanguageTexts& texts) {
    std::vector<std::string> parts;
    for (const Finding finding : chant.findings) {
        // emplace_back copies the view into a string of its own, in the order the catalogue lists
        // the findings.
        parts.emplace_back(FindingText(finding, texts));
    }
    return parts.empty() ? texts[TextKey::StateOk] : Joined(parts);
}

// Every kind but Player reads as Team, here and in KindWord, so a third kind would need both
// changed. The reference returned belongs to `texts`.
const std::string& KindText(ChantKind kind, const LanguageTexts& texts) {
    return texts[kind == ChantKind::Player ? TextKey::Player : TextKey::Team];
}

const std::string& KindWord(ChantKind kind, const LanguageTexts& texts) {
    return texts[kind == ChantKind::Player ? TextKey::PlayerWord : TextKey::TeamWord];
}

std::string LengthText(const CatalogueChant& chant, const LanguageTexts& texts) {
    // The first file speaks for a chant with several. Its header may be missing, so `wav` is
    // tested before it is read.
    if (chant.files.empty() || !chant.files.front().wav) {
        return {};
    }
    const double seconds = chant.files.front().wav->Seconds();
    // Not printf: the Qt program sets the user's locale, which may write "1,5".
    char text[32];
    // From 59.95 on, one decimal would round up to "60.0 s", so the minutes form takes over there:
    // 59.94 gives "59.9" and the unit, 59.96 gives "1:00".
    if (seconds < 59.95) {
        const auto end =
            std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
        // to_chars writes no terminating null, so the string must end at end.ptr.
        return std::string(text, end.ptr) + " " + texts[TextKey::SecondsUnit];
    }
    // A long recording reads better as minutes and seconds, as players know lengths.
    const auto whole = static_cast<long long>(seconds + 0.5);
    // Minutes are not split into hours: 3725 seconds give 62 minutes and 5 seconds, shown as
    // "62:05".
    const std::string minutes = std::to_string(whole / 60);
    const std::string rest = std::to_string(whole % 60);
    // A single digit of seconds gets a leading zero, or 62:05 would read "62:5".
    return minutes + ":" + (rest.size() < 2 ? "0" : "") + rest;
}

std::string ChangeWords(const ChangeRecord& change, const LanguageTexts& texts) {
    // A chant can be told only from a change of exactly one file, and only when that file's name
    // is a chant's; otherwise the callers get nothing.
    const auto chantOf = [&]() -> std::optional<ChantRef> {
        if (change.files.size() != 1) {
            return std::nullopt;
        }
        return ChantOfFileName(change.files.front());
    };
    const auto aboutOne = [&](TextKey key) {
        const auto chant = chantOf();
        if (!chant) {
            // The stored words are the fallback, as no kind or ID is known to fill the text with.
            return change.what;
        }
        return Filled(texts[key], {{"%KIND%", KindWord(chant->kind, texts)}, {"%ID%", chant->id}});
    };
    // Counts files, not chants, unlike the Remove case below.
    const auto aboutMany = [&](TextKey key) {
        return Filled(texts[key], {{"%COUNT%", std::to_string(change.files.size())}});
    };
    switch (change.kind) {
        case ChangeKind::Install:
            return aboutOne(TextKey::ChangeInstall);
        case ChangeKind::Replace:
            return aboutOne(TextKey::ChangeReplace);
        case ChangeKind::Remove: {
            // One chant may have had several files (names differing in case).
            std::set<ChantRef> chants;
            // The set folds files of the same chant into one entry, and names that are no chant's
            // are passed over. Two files of player 7 and one of team 3 therefore count as 2
            // chants.
            for (const std::string& file : change.files) {
                if (const auto chant = ChantOfFileName(file)) {
                    chants.insert(*chant);
                }
            }
            if (chants.size() > 1) {
                return Filled(texts[TextKey::ChangeRemoveMany],
                              {{"%COUNT%", std::to_string(chants.size())}});
            }
            if (chants.size() == 1) {
                const ChantRef& chant = *chants.begin();
                return Filled(texts[TextKey::ChangeRemove],
                              {{"%KIND%", KindWord(chant.kind, texts)}, {"%ID%", chant.id}});
            }
            // No file name told a chant, so the record's own words are all there is to show.
            return change.what;
        }
        case ChangeKind::Repair:
            return texts[TextKey::ChangeRepair];
        case ChangeKind::Batch:
            return aboutMany(TextKey::ChangeBatch);
        case ChangeKind::Level:
            // Exactly one file is named by its chant; any other number, zero included, is given as
            // a count.
            return change.files.size() == 1 ? aboutOne(TextKey::ChangeLevelOne)
                                            : aboutMany(TextKey::ChangeLevelMany);
    }
    // Reached only by a kind outside the cases above.
    return change.what;
}

std::string FilesText(const CatalogueChant& chant) {
    std::vector<std::string> names;
    for (const ChantFile& file : chant.files) {
        names.push_back(DisplayName(file.name));
    }
    return Joined(names);
}

std::string RemoveQuestion(const ChantRef& chant, const LanguageTexts& texts) {
    return Filled(texts[TextKey::RemoveQuestionText],
                  {{"%KIND%", KindWord(chant.kind, texts)}, {"%ID%", chant.id}});
}

std::string RemoveQuestion(const std::vector<ChantRef>& chants, const LanguageTexts& texts) {
    // One chant gets the singular wording, so callers can pass a selection of one without a case
    // of their own.
    if (chants.size() == 1) {
        return RemoveQuestion(chants.front(), texts);
    }
    // A box of hundreds of names would not fit the screen: the first ones, then how many more.
    constexpr std::size_t kNamed = 10;
    std::vector<std::string> names;
    // Both bounds are needed, as the list may be shorter than kNamed.
    for (std::size_t i = 0; i < chants.size() && i < kNamed; ++i) {
        names.push_back(KindWord(chants[i].kind, texts) + " " + chants[i].id);
    }
    // The remainder is added as one more joined part: of 25 chants, 10 are named and the last part
    // counts 15. With exactly 10 no such part appears, which also keeps the unsigned subtraction
    // from wrapping round.
    if (chants.size() > kNamed) {
        names.push_back(Filled(texts[TextKey::RemoveManyMore],
                               {{"%COUNT%", std::to_string(chants.size() - kNamed)}}));
    }
    return Filled(texts[TextKey::RemoveManyQuestion],
                  {{"%COUNT%", std::to_string(chants.size())}, {"%CHANTS%", Joined(names)}});
}

// The counts must stay ahead of the first line break: the status line of a dropped batch is this
// text cut at its first '\n', so a translation that breaks the line would lose its end there.
std::string BatchSummary(const BatchResult& result, const LanguageTexts& texts) {
    std::string summary = Filled(texts[TextKey::BatchSummaryText],
                                 {{"%INSTALLED%", std::to_string(result.installed.size())},
                                  {"%REPLACED%", std::to_string(result.replaced.size())},
                                  {"%SKIPPED%", std::to_string(result.skipped.size())}});
    for (const SkippedSource& skipped : result.skipped) {
        summary += "\n" + skipped.source + ": " + skipped.reason;
    }
    // The heading appears only with names to put under it.
    if (!result.convertedWavs.empty()) {
        summary += "\n" + texts[TextKey::BatchConverted];
        for (const std::string& converted : result.convertedWavs) {
            summary += "\n" + converted;
        }
    }
    return summary;
}

Message RepairEndMessage(const ChantChange& change, const LanguageTexts& texts) {
    std::string text = Filled(texts[TextKey::RepairSummaryText],
                              {{"%ADDED%", std::to_string(change.linesAdded)},
                               {"%REMOVED%", std::to_string(change.linesRemoved)},
                               {"%LEFTOVERS%", std::to_string(change.leftoversRemoved)}});
    // The blank line and heading come once, before the loop adds a line for each chant left out.
    if (!change.notRegistered.empty()) {
        text += "\n\n" + texts[TextKey::RepairLeftOut];
    }
    for (const CatalogueChant& chant : change.notRegistered) {
        text += "\n" + KindText(chant.chant.kind, texts) + " " + chant.chant.id + ": " +
                StateText(chant, texts);
    }
    return Message{std::nullopt, text,
                   change.notRegistered.empty() ? MessageIcon::Information : MessageIcon::Warning,
                   MessageModality::TaskModal, kApplicationTitle};
}

Message BatchEndMessage(const std::expected<BatchResult, std::string>& result,
                        const LanguageTexts& texts) {
    if (!result) {
        return TextMessage(texts, TextKey::ListMissing, MessageIcon::Information);
    }
    // `result` holds a value from here on, so dereferencing it is valid. Only skipped files raise
    // the icon to a warning; converted ones do not.
    return Message{std::nullopt, BatchSummary(*result, texts),
                   result->skipped.empty() ? MessageIcon::Information : MessageIcon::Warning,
                   MessageModality::TaskModal, kApplicationTitle};
}

}  // namespace stadivox
