#include "app/chant_texts.h"

#include <charconv>

#include "app/install_feedback.h"
#include "core/text_encoding.h"

namespace stadivox {
namespace {

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

}  // namespace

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
        parts.emplace_back(FindingText(finding, texts));
    }
    return parts.empty() ? texts[TextKey::StateOk] : Joined(parts);
}

const std::string& KindText(ChantKind kind, const LanguageTexts& texts) {
    return texts[kind == ChantKind::Player ? TextKey::Player : TextKey::Team];
}

std::string LengthText(const CatalogueChant& chant) {
    if (chant.files.empty() || !chant.files.front().wav) {
        return {};
    }
    // Not printf: the Qt program sets the user's locale, which may write "1,5".
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, chant.files.front().wav->Seconds(),
                                   std::chars_format::fixed, 1);
    return std::string(text, end.ptr) + " s";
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
                  {{"%KIND%", KindText(chant.kind, texts)}, {"%ID%", chant.id}});
}

std::string BatchSummary(const BatchResult& result, const LanguageTexts& texts) {
    std::string summary = Filled(texts[TextKey::BatchSummaryText],
                                 {{"%INSTALLED%", std::to_string(result.installed.size())},
                                  {"%REPLACED%", std::to_string(result.replaced.size())},
                                  {"%SKIPPED%", std::to_string(result.skipped.size())}});
    for (const SkippedSource& skipped : result.skipped) {
        summary += "\n" + skipped.source + ": " + skipped.reason;
    }
    if (!result.convertedWavs.empty()) {
        summary += "\n" + texts[TextKey::BatchConverted];
        for (const std::string& converted : result.convertedWavs) {
            summary += "\n" + converted;
        }
    }
    return summary;
}

std::optional<Message> RepairEndMessage(const ChantChange& change, const LanguageTexts& texts) {
    if (change.notRegistered.empty()) {
        return std::nullopt;
    }
    std::string text = texts[TextKey::RepairLeftOut];
    for (const CatalogueChant& chant : change.notRegistered) {
        text += "\n" + KindText(chant.chant.kind, texts) + " " + chant.chant.id + ": " +
                StateText(chant, texts);
    }
    return Message{std::nullopt, text, MessageIcon::Warning, MessageModality::TaskModal,
                   kApplicationTitle};
}

Message BatchEndMessage(const std::expected<BatchResult, std::string>& result,
                        const LanguageTexts& texts) {
    if (!result) {
        return TextMessage(texts, TextKey::ListMissing, MessageIcon::Information);
    }
    return Message{std::nullopt, BatchSummary(*result, texts),
                   result->skipped.empty() ? MessageIcon::Information : MessageIcon::Warning,
                   MessageModality::TaskModal, kApplicationTitle};
}

}  // namespace stadivox
