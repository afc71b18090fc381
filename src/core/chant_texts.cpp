#include "core/chant_texts.h"

#include <charconv>

#include "core/install_feedback.h"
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

std::string_view FindingText(Finding finding) {
    switch (finding) {
        case Finding::FileWithoutLine:
            return "no list line";
        case Finding::LineWithoutFile:
            return "no file";
        case Finding::LineTwice:
            return "listed twice";
        case Finding::NameCase:
            return "file name in other letter case";
        case Finding::NotPlayable:
            return "not a WAV file the game plays";
    }
    return {};
}

std::string StateText(const CatalogueChant& chant) {
    std::vector<std::string> parts;
    for (const Finding finding : chant.findings) {
        parts.emplace_back(FindingText(finding));
    }
    return parts.empty() ? "ok" : Joined(parts);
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

std::string RemoveQuestion(const ChantRef& chant) {
    return "Remove the " + std::string(KindName(chant.kind)) + " chant " + chant.id +
           ": its file and its line in the game's list?";
}

std::string BatchSummary(const BatchResult& result) {
    std::string summary = std::to_string(result.installed.size()) + " installed, " +
                          std::to_string(result.replaced.size()) + " replaced, " +
                          std::to_string(result.skipped.size()) + " skipped";
    for (const SkippedSource& skipped : result.skipped) {
        summary += "\n" + skipped.source + ": " + skipped.reason;
    }
    return summary;
}

Message BatchEndMessage(const std::expected<BatchResult, std::string>& result,
                        const LanguageTexts& texts) {
    if (!result) {
        return TextMessage(texts, TextKey::ErrorFile, MessageIcon::Information);
    }
    return Message{std::nullopt, BatchSummary(*result),
                   result->skipped.empty() ? MessageIcon::Information : MessageIcon::Warning,
                   MessageModality::TaskModal, kApplicationTitle};
}

}  // namespace stadivox
