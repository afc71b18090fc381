#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/language_texts.h"
#include "audio/preview_player.h"
#include "audio/shaped_source.h"

namespace stadivox {

// What the cut and fade window plays and installs: the source shaped into a temporary WAV file
// each time, so that what is heard is what goes into the game. A shape the shaping refuses
// plays nothing and installs nothing; its reason goes to the window. The cut is made aside (a long
// recording takes a while to decode) while the window goes on answering; a Listen or Install
// asked for meanwhile is not taken.
class CutListening {
public:
    using ReasonShown = std::function<void(const std::string& reason)>;
    // Runs `work` on a thread of its own while the window goes on answering, and returns once
    // the work has ended.
    using RunAside = std::function<void(const std::function<void()>& work)>;

    CutListening(std::string source, audio::PreviewPlayer& player, const LanguageTexts& texts,
                 ReasonShown showReason, RunAside runAside)
        : source_(std::move(source)),
          player_(player),
          texts_(texts),
          showReason_(std::move(showReason)),
          runAside_(std::move(runAside)) {}
    CutListening(const CutListening&) = delete;
    CutListening& operator=(const CutListening&) = delete;
    ~CutListening() { Stop(); }

    // The sound as the window read it: a cut that cannot be made of it is refused in the
    // window's language, before the source is decoded again.
    void KnowSound(int rate, std::size_t frames) { sound_ = SoundSize{rate, frames}; }
    // Plays the cut; a second Listen of the same cut while it plays stops it, a changed cut
    // starts again from its start.
    void Listen(const audio::ChantShape& shape);
    // The player reads the file as it plays: the preview stops before its file goes.
    void Stop();
    // Makes the cut for the installer, after the preview has stopped; false when refused.
    bool Install(const audio::ChantShape& shape);
    // After Install: the shaped file, which lives as long as the object returned. Empty after
    // a cancel.
    std::optional<audio::ShapedSource> TakeShaped();

private:
    // The shaped file, or the reason shown and nothing.
    std::optional<audio::ShapedSource> Make(const audio::ChantShape& shape);

    struct SoundSize {
        int rate = 0;
        std::size_t frames = 0;
    };

    std::string source_;
    audio::PreviewPlayer& player_;
    const LanguageTexts& texts_;
    std::optional<SoundSize> sound_;
    ReasonShown showReason_;
    RunAside runAside_;
    bool making_ = false;
    std::optional<audio::ShapedSource> playing_;
    std::optional<audio::ChantShape> playedShape_;
    std::optional<audio::ShapedSource> installed_;
};

// The cut and fade window's caption, naming the file it cuts: "Cut and fade - recording.wav".
std::string ShapingCaption(const LanguageTexts& texts, std::string_view source);

// Why a cut cannot be made, in the window's language.
std::string CutRefusalWords(const LanguageTexts& texts, const audio::CutRefusal& refusal);

}  // namespace stadivox
