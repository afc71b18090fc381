#pragma once

#include <QProgressDialog>

#include <memory>

#include "install_views.h"
#include "wav_encoder.h"

namespace stadivox::audio {

// The progress window of an encoding: a small tool window centred on the desktop, titled
// "Encoding to waw...", a bar from 0 to 100 and no way to cancel or close it.
class EncodingProgressDialog final : public ProgressDisplay {
public:
    static constexpr const char* kCaption = "Encoding to waw...";

    void ShowWithoutWaiting() override;
    void SetPosition(int percent) override;
    void Hide() override;
    void ProcessPendingEvents() override;

    // The open window, or null between encodings.
    QProgressDialog* window() const { return dialog_.get(); }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// The installer's MP3 road: decodes with the progress window shown.
class ProgressWindowEncoder final : public WavEncoder {
public:
    explicit ProgressWindowEncoder(ProgressDisplay& progress) : progress_(progress) {}
    void EncodeToWav(const std::string& destination, const std::string& source) override;

private:
    ProgressDisplay& progress_;
};

}  // namespace stadivox::audio
