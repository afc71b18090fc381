#pragma once

#include <QProgressDialog>

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "app/window_texts.h"

namespace stadivox::qt {

// How wide a window must be for its title bar to show the whole title.
int TitleWidth(const QWidget& window);

// Decodes a file into a WAV file with the progress window shown: a small tool window centred on
// the desktop, titled "Encoding to waw...", a bar from 0 to 100 and no way to cancel or close
// it. The windows handle their pending events after every block, so they stay responsive and
// could ask for a second decoding meanwhile: IsRunning tells them not to.
class EncodingProgress {
public:
    static constexpr const char* kCaption = kEncodingCaption;

    std::expected<void, std::string> Decode(const std::string& source, const std::string& target);
    // Runs `work` on a worker thread with the same window shown, its bar busy (the work tells
    // no progress), while the windows handle their events; IsRunning holds meanwhile, as during
    // a decoding. Anything `work` throws ends on its thread.
    void RunAside(const std::function<void()>& work);

    bool IsRunning() const { return running_; }
    // The open window, or null between decodings.
    QProgressDialog* window() const { return dialog_.get(); }

private:
    void Show(bool busy = false);
    void SetPosition(int percent);
    void Hide();

    std::unique_ptr<QProgressDialog> dialog_;
    bool running_ = false;
};

}  // namespace stadivox::qt
