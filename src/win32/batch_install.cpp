#include "win32/batch_install.h"

#include <atomic>
#include <optional>
#include <thread>

#include "audio/install_batch.h"
#include "app/message.h"
#include "win32/message_loop.h"
#include "win32/progress_window.h"

namespace stadivox::win32 {

std::expected<BatchResult, std::string> InstallBatchWithProgress(const GameFolder& game,
                                                                 const BatchPlan& plan,
                                                                 const LanguageTexts& texts,
                                                                 HWND owner) {
    ProgressWindow progress;
    progress.Show(owner, kApplicationTitle, texts[TextKey::BatchProgressText]);
    const std::size_t total = plan.items.size();

    std::atomic<std::size_t> done = 0;
    std::atomic<bool> finished = false;
    std::optional<int> quit;
    std::expected<BatchResult, std::string> result;
    {
        const std::jthread worker([&] {
            result = audio::InstallBatch(game, plan,
                                         [&done](std::size_t ended, std::size_t) { done = ended; });
            finished = true;
        });
        while (!finished) {
            if (const auto asked = ProcessPendingMessages(nullptr)) {
                quit = asked;
            }
            progress.SetPercent(total == 0 ? 100 : static_cast<int>(done * 100 / total));
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    progress.Hide();
    if (quit) {
        ::PostQuitMessage(*quit);
    }
    return result;
}

}  // namespace stadivox::win32
