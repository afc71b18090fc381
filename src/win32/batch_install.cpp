/*
 * Runs a batch install on a background thread while the calling thread serves window messages and
 * updates the progress window, then returns the batch's result.
 */
#include "win32/batch_install.h"

#include <optional>

#include "app/background_run.h"
#include "app/message.h"
#include "audio/install_batch.h"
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

    // The batch runs on a thread of its own, which wakes this thread's message wait with each
    // piece of news.
    const WakeEvent news;
    // Declared after the event, so the event outlives the run that signals it.
    BackgroundRun<BatchResult> run(
        [&](const BackgroundRun<BatchResult>::Report& report) {
            return audio::InstallBatch(game, plan, report);
        },
        news.Setter());
    const HWND noDialog = nullptr;
    const auto quit = ServeMessagesUntil(
        noDialog, news, [&] { return run.finished(); },
        [&] {
            // An empty batch shows 100 instead of dividing by zero; 3 of 8 done gives 300 / 8 =
            // 37.
            progress.SetPercent(total == 0 ? 100 : static_cast<int>(run.done() * 100 / total));
        });
    const auto result = run.TakeResult();
    progress.Hide();
    // The wait took the quit message off the queue; posting it again with its exit code lets the
    // outer loop end too.
    if (quit) {
        ::PostQuitMessage(*quit);
    }
    return result;
}

}  // namespace stadivox::win32
