#pragma once

#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/cut_listening.h"
#include "app/language_texts.h"
#include "app/waveform_selection.h"
#include "audio/chant_shaping.h"
#include "audio/preview_player.h"
#include "audio/shaped_source.h"
#include "audio/waveform.h"
#include "win32/modal_window.h"

namespace stadivox::win32 {

// A sound's waveform, the loudest and quietest sample of each pixel column, with the part kept
// and its fades drawn over it. A click or a drag chooses the part.
class WaveformView {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxWaveform";
    WaveformView(HWND parent, int id);
    WaveformView(const WaveformView&) = delete;
    WaveformView& operator=(const WaveformView&) = delete;

    HWND hwnd() const { return window_; }
    // Until a sound is set the view shows `text` instead.
    void SetText(std::wstring text);
    void SetSound(std::shared_ptr<const audio::SoundOutline> sound);
    // The part kept and its fades, in seconds, as the fields hold them.
    void SetShape(double start, double end, double fadeIn, double fadeOut);

    double start() const { return selection_.start(); }
    double end() const { return selection_.end(); }
    // The time a pixel column of the view stands for.
    double SecondsAt(int x) const { return selection_.SecondsAt(x); }

    // Told when the user chooses a part with the mouse.
    std::function<void(double start, double end)> onPartChosen;

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    int ClientWidth() const;
    void Paint(HDC dc);

    HWND window_ = nullptr;
    std::wstring text_;
    WaveformSelection selection_;
};

// "Cut and fade": a window of its own where the player cuts a chant out of a longer recording
// and fades its ends, listens to the result and sends it on to be installed. Shown modally over
// the main window. The sound is decoded once, on a thread of its own; what Listen plays and
// Install hands on is made by ShapedSource from the source file, so it is exactly what the
// installer gets.
class ChantShapingWindow final : public ModalWindow {
public:
    static constexpr wchar_t kClassName[] = L"StadivoxShapingWindow";
    ChantShapingWindow(HWND owner, std::string source, audio::PreviewPlayer& player,
                       const LanguageTexts& texts);
    ChantShapingWindow(const ChantShapingWindow&) = delete;
    ChantShapingWindow& operator=(const ChantShapingWindow&) = delete;
    ~ChantShapingWindow() override;

    // The sound has been read and the fields can be used.
    bool IsReady() const { return ready_; }
    const WaveformView& waveform() const { return *waveform_; }

    // Shows the window and returns when it is closed: with the shaped file after Install (it
    // lives as long as the object returned), empty otherwise.
    std::optional<audio::ShapedSource> ShowModal();

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void CreateControls();
    void Layout() override;
    void ShowSound();
    // The times the fields hold; a field that holds no number gives one the shaping refuses.
    audio::ChantShape Shape() const;
    void ShowShape();
    void SetField(int id, double seconds);
    void ShowReason(const std::string& reason);

    std::string source_;
    CutListening listening_;
    const LanguageTexts& texts_;
    std::unique_ptr<WaveformView> waveform_;
    bool ready_ = false;
    // The fields are being filled from the waveform: their changes are not read back.
    bool filling_ = false;
    // What the decoding thread hands over, with a message to the window once it is there.
    std::mutex readMutex_;
    std::optional<std::expected<audio::SoundOutline, std::string>> read_;
    // Last, so the decoding ends before anything it reports to goes.
    std::jthread reading_;
};

}  // namespace stadivox::win32
