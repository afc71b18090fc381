#include "app/install_feedback.h"

#include "app/chant_texts.h"

namespace stadivox {

Message TextMessage(const LanguageTexts& texts, TextKey key, MessageIcon icon) {
    return Message{key, texts[key], icon, MessageModality::TaskModal, {}};
}

InstallFeedback FeedbackFor(const InstallResult& result, const LanguageTexts& texts) {
    if (result) {
        // A WAV file is copied as it is unless the game could not play it: that is worth saying,
        // under the program's name (the system's own title for a box without one is "Error").
        if (result->convertedWav) {
            Message converted = TextMessage(texts, TextKey::WavConverted, MessageIcon::Information);
            converted.caption = kApplicationTitle;
            return {std::move(converted), true};
        }
        return {std::nullopt, true};
    }
    const InstallFailure& failure = result.error();
    switch (failure.error) {
        case InstallError::NoId:
            return {TextMessage(texts, TextKey::IdMissing, MessageIcon::Information), false};
        case InstallError::NoMatchSoundsList:
            return {TextMessage(texts, TextKey::ListMissing, MessageIcon::Information), true};
        case InstallError::CopyFailed:
            return {TextMessage(texts, TextKey::CopyFailed, MessageIcon::Error), false};
        case InstallError::DecodingFailed:
            return {TextMessage(texts, TextKey::DecodingFailed, MessageIcon::Error), false};
        case InstallError::ListUpdateFailed:
            // What happened (nothing was installed), then the system's own words on the list.
            return {Message{TextKey::InstallListRefused,
                            texts[TextKey::InstallListRefused] + "\n\n" + failure.detail,
                            MessageIcon::Error, MessageModality::TaskModal, kApplicationTitle},
                    false};
        case InstallError::SourceRefused: {
            const TextKey key = !failure.flaw                         ? TextKey::WavNoSound
                                : *failure.flaw == WavFlaw::CutShort  ? TextKey::WavCutShort
                                : *failure.flaw == WavFlaw::Oversized ? TextKey::WavOversized
                                                                      : TextKey::WavNoSound;
            return {Message{key, texts[key], MessageIcon::Error, MessageModality::TaskModal,
                            kApplicationTitle},
                    false};
        }
        case InstallError::GameBusy:
            // No language text covers it: the system's own message, under the program's title.
            return {Message{std::nullopt, failure.detail, MessageIcon::Error,
                            MessageModality::TaskModal, kApplicationTitle},
                    false};
    }
    return {std::nullopt, false};
}

std::string HistoryDroppedText(const std::vector<std::string>& dropped,
                               const LanguageTexts& texts) {
    std::string text;
    for (const std::string& change : dropped) {
        text += "; " + Filled(texts[TextKey::HistoryFull], {{"%CHANGE%", change}});
    }
    return text;
}

std::optional<std::string> StatusFor(const InstallResult& result, const InstallRequest& request,
                                     bool replaced, const LanguageTexts& texts) {
    const bool tried = result ? !result->file.empty() : result.error().error != InstallError::NoId;
    if (!tried) {
        return std::nullopt;
    }
    const TextKey key = !result    ? TextKey::StatusNotInstalled
                        : replaced ? TextKey::StatusReplaced
                                   : TextKey::StatusInstalled;
    std::string status =
        Filled(texts[key], {{"%KIND%", KindWord(request.kind, texts)}, {"%ID%", request.id}});
    if (result) {
        status += HistoryDroppedText(result->historyDropped, texts);
    }
    return status;
}

Message MessageFor(SoundsFolderError error, const LanguageTexts& texts) {
    switch (error) {
        case SoundsFolderError::NoGameFolder:
            return TextMessage(texts, TextKey::GameFolderMissing, MessageIcon::Warning);
        case SoundsFolderError::CannotCreate:
            return TextMessage(texts, TextKey::SoundsFolderNotMade, MessageIcon::Error);
    }
    return TextMessage(texts, TextKey::GameFolderMissing, MessageIcon::Warning);
}

}  // namespace stadivox
