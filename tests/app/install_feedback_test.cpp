/*
 * Checks how an install result is turned into what the player sees: a result goes in, and a box or
 * none comes out, with the decision whether the dialog closes. Results are built by hand and no
 * file is touched; where the wording matters, a text is filled with a short marker, so a match
 * shows which text was used. A table covers the outcomes told by one text alone, and separate
 * tests take the boxes that carry the system's words or name a flaw, the batch summary and the
 * game folder errors.
 */
#include "app/install_feedback.h"

#include <gtest/gtest.h>

#include "app/chant_texts.h"
#include "case_name.h"

namespace stadivox {
namespace {

// What the user sees after each outcome of an installation, and whether the dialog closes.
struct FeedbackCase {
    const char* name;
    InstallResult result;
    std::optional<TextKey> key;  // none: no box, or the system's text below
    MessageIcon icon;
    bool closes;
};

void PrintTo(const FeedbackCase& c, std::ostream* out) {
    *out << c.name;
}

class FeedbackTest : public testing::TestWithParam<FeedbackCase> {};

TEST_P(FeedbackTest, EachOutcomeHasItsMessageAndItsEnd) {
    const FeedbackCase& c = GetParam();
    // Only one text is filled in. The expected message is built from the same texts, so the other
    // rows still tell keys and icons apart.
    LanguageTexts texts;
    texts[TextKey::CopyFailed] = "copy text";
    const InstallFeedback feedback = FeedbackFor(c.result, texts);
    EXPECT_EQ(feedback.closesDialog, c.closes);
    if (c.key) {
        Message expected = TextMessage(texts, *c.key, c.icon);
        // A box the program adds carries its name; the original boxes keep the system's title.
        if (c.key == TextKey::WavConverted) {
            expected.caption = "Stadivox";
        }
        EXPECT_EQ(feedback.message, expected);
    } else {
        EXPECT_EQ(feedback.message, std::nullopt);
    }
}

// The detail is expected in none of the table's boxes, since those are built from the key's text
// alone.
InstallResult Failed(InstallError error) {
    return std::unexpected(InstallFailure{error, "detail"});
}

// Not every failure keeps the dialog open: a missing list closes it, while a missing ID, a failed
// copy and a failed decoding leave it up. An empty InstalledChant closes without a box, just as a
// plain success does.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FeedbackTest,
    testing::Values(FeedbackCase{"Installed", InstalledChant{"/g/data/sounds/fm_pl_1.wav", true},
                                 std::nullopt, MessageIcon::Information, true},
                    FeedbackCase{"ConvertedWav",
                                 InstalledChant{"/g/data/sounds/fm_pl_1.wav", true, true},
                                 TextKey::WavConverted, MessageIcon::Information, true},
                    FeedbackCase{"NothingToInstall", InstalledChant{}, std::nullopt,
                                 MessageIcon::Information, true},
                    FeedbackCase{"NoId", Failed(InstallError::NoId), TextKey::IdMissing,
                                 MessageIcon::Information, false},
                    FeedbackCase{"NoList", Failed(InstallError::NoMatchSoundsList),
                                 TextKey::ListMissing, MessageIcon::Information, true},
                    FeedbackCase{"CopyFailed", Failed(InstallError::CopyFailed),
                                 TextKey::CopyFailed, MessageIcon::Error, false},
                    FeedbackCase{"DecodingFailed", Failed(InstallError::DecodingFailed),
                                 TextKey::DecodingFailed, MessageIcon::Error, false}),
    test::CaseName());

TEST(Feedback, BusyGameShowsItsOwnMessageUnderTheProgramsTitle) {
    // With no texts given, the box must come from the failure's detail alone, so its key is none.
    const InstallFeedback feedback =
        FeedbackFor(std::unexpected(InstallFailure{InstallError::GameBusy, "The game is busy: x"}),
                    LanguageTexts());
    EXPECT_FALSE(feedback.closesDialog);
    EXPECT_EQ(feedback.message, (Message{std::nullopt, "The game is busy: x", MessageIcon::Error,
                                         MessageModality::TaskModal, "Stadivox"}));
}

// A list that cannot take the line leaves the game as it was: the box says that nothing was
// installed, in the player's language, then the system's own words.
TEST(Feedback, RefusedListSaysNothingWasInstalled) {
    LanguageTexts texts;
    texts[TextKey::InstallListRefused] = "Not installed; nothing changed.";
    const InstallFeedback feedback = FeedbackFor(
        std::unexpected(InstallFailure{InstallError::ListUpdateFailed, "Permission denied: x"}),
        texts);
    EXPECT_FALSE(feedback.closesDialog);
    EXPECT_EQ(feedback.message,
              (Message{TextKey::InstallListRefused,
                       "Not installed; nothing changed.\n\nPermission denied: x",
                       MessageIcon::Error, MessageModality::TaskModal, "Stadivox"}));
}

// A WAV file no chant is made from is named for what is wrong with it.
TEST(Feedback, RefusedWavSaysWhatIsWrongWithIt) {
    // Each turn fills in only the text of its own flaw, so a flaw mapped to another key fails on
    // both key and text. The detail must stay out of the box.
    for (const auto& [flaw, key] : {std::pair{WavFlaw::NoSound, TextKey::WavNoSound},
                                    std::pair{WavFlaw::CutShort, TextKey::WavCutShort},
                                    std::pair{WavFlaw::Oversized, TextKey::WavOversized}}) {
        LanguageTexts texts;
        texts[key] = "what is wrong";
        const InstallFeedback feedback = FeedbackFor(
            std::unexpected(InstallFailure{InstallError::SourceRefused, "detail", flaw}), texts);
        EXPECT_FALSE(feedback.closesDialog);
        EXPECT_EQ(feedback.message, (Message{key, "what is wrong", MessageIcon::Error,
                                             MessageModality::TaskModal, "Stadivox"}));
    }
}

TEST(Feedback, BatchSummaryNamesTheSkippedAndTheConvertedSources) {
    LanguageTexts texts;
    texts[TextKey::BatchSummaryText] = "%INSTALLED% in, %REPLACED% over, %SKIPPED% out";
    texts[TextKey::BatchConverted] = "Converted:";
    BatchResult result;
    result.installed = {BatchItem{{ChantKind::Player, "1"}, "/m/pl_1.mp3"},
                        BatchItem{{ChantKind::Player, "2"}, "/m/fm_pl_2.wav"}};
    result.skipped = {{"/m/x.txt", "not audio"}};
    result.convertedWavs = {"/m/fm_pl_2.wav"};
    // Two installed, none replaced and one skipped fill the placeholders as 2, 0 and 1. The
    // skipped sources follow with their reasons, then the converted files under their heading.
    EXPECT_EQ(BatchSummary(result, texts),
              "2 in, 0 over, 1 out\n/m/x.txt: not audio\nConverted:\n/m/fm_pl_2.wav");
    // Without converted files the heading goes too, and no line break is left at the end.
    result.convertedWavs.clear();
    EXPECT_EQ(BatchSummary(result, texts), "2 in, 0 over, 1 out\n/m/x.txt: not audio");
}

TEST(Feedback, GameFolderThatCannotTakeChants) {
    const LanguageTexts texts;
    EXPECT_EQ(MessageFor(SoundsFolderError::NoGameFolder, texts),
              TextMessage(texts, TextKey::GameFolderMissing, MessageIcon::Warning));
    EXPECT_EQ(MessageFor(SoundsFolderError::CannotCreate, texts),
              TextMessage(texts, TextKey::SoundsFolderNotMade, MessageIcon::Error));
}

}  // namespace
}  // namespace stadivox
