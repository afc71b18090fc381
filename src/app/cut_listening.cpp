/*
 * Shapes the source into a file of its own for hearing or installing a cut. Listen and Install
 * both stop the preview and go through Make, which refuses an impossible cut or has it made aside.
 * The two results are kept apart, in playing_ and installed_, and TakeShaped hands over the
 * second. making_ is a plain bool that turns away calls arriving while the window still answers,
 * so all calls must come from one thread.
 */
#include "app/cut_listening.h"

#include <expected>

#include "core/text_encoding.h"

namespace stadivox {
namespace {

bool SameCut(const audio::ChantShape& a, const audio::ChantShape& b) {
    return a.start == b.start && a.end == b.end && a.fadeIn == b.fadeIn && a.fadeOut == b.fadeOut;
}

}  // namespace

std::string CutRefusalWords(const LanguageTexts& texts, const audio::CutRefusal& refusal) {
    using Why = audio::CutRefusal::Why;
    switch (refusal.why) {
        case Why::NegativeTime:
            return texts[TextKey::CutNegativeTime];
        case Why::PastTheEnd:
            return Filled(texts[TextKey::CutPastTheEnd],
                          {{"%SECONDS%", audio::Tenths(refusal.seconds)}});
        case Why::EndBeforeStart:
            return texts[TextKey::CutEndBeforeStart];
        case Why::FadeTooLong:
            return Filled(texts[TextKey::CutFadeTooLong],
                          {{"%SECONDS%", audio::Tenths(refusal.seconds)}});
    }
    return {};
}

std::optional<audio::ShapedSource> CutListening::Make(const audio::ChantShape& shape) {
    // Without KnowSound there is no size to check against, and a refusal then comes from the
    // shaping itself, in its own words.
    if (sound_) {
        if (const auto refused = audio::RefusedCut(shape, sound_->rate, sound_->frames)) {
            showReason_(CutRefusalWords(texts_, *refused));
            return std::nullopt;
        }
    }
    // The outer optional stays empty if the work never ran, which is told apart below from a
    // shaping that failed.
    std::optional<std::expected<audio::ShapedSource, audio::ShapingFailure>> made;
    making_ = true;
    runAside_([&] { made.emplace(audio::ShapedSource::Make(source_, shape)); });
    making_ = false;
    if (!made || !*made) {
        showReason_(made ? made->error().text : std::string("The cut could not be made"));
        return std::nullopt;
    }
    return std::move(**made);
}

void CutListening::Listen(const audio::ChantShape& shape) {
    if (making_) {
        return;
    }
    // Asked before Stop, which empties playing_. A preview that ended by itself counts as not
    // playing, so the same cut is then heard again.
    const bool playing = playing_ && player_.IsPlaying();
    Stop();
    if (playing && playedShape_ && SameCut(*playedShape_, shape)) {
        return;
    }
    auto made = Make(shape);
    if (!made) {
        return;
    }
    // The shaped file is stored before Play, so that it outlasts this call while the player reads
    // it.
    playing_.emplace(std::move(*made));
    playedShape_ = shape;
    player_.Play(playing_->path());
}

void CutListening::Stop() {
    // The player is passed in from outside, so it is stopped only when this object started a
    // preview.
    if (playing_) {
        player_.Stop();
        playing_.reset();
    }
}

bool CutListening::Install(const audio::ChantShape& shape) {
    if (making_) {
        return false;
    }
    Stop();
    auto made = Make(shape);
    if (!made) {
        return false;
    }
    installed_.emplace(std::move(*made));
    return true;
}

std::optional<audio::ShapedSource> CutListening::TakeShaped() {
    std::optional<audio::ShapedSource> taken;
    if (installed_) {
        taken.emplace(std::move(*installed_));
        // A moved-from optional still holds a value; without the reset a second call would return
        // an emptied object.
        installed_.reset();
    }
    return taken;
}

std::string ShapingCaption(const LanguageTexts& texts, std::string_view source) {
    return texts[TextKey::ShapeCaption] + " - " +
           DisplayName(Utf8FromPath(PathFromUtf8(source).filename()));
}

}  // namespace stadivox
