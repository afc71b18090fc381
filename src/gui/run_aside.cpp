#include "gui/run_aside.h"

#include <QEventLoop>

#include <expected>
#include <string>
#include <variant>

#include "app/background_run.h"

namespace stadivox::qt {

void RunAsideInEventLoop(const std::function<void()>& work) {
    QEventLoop loop;
    BackgroundRun<std::monostate> run(
        [&](const BackgroundRun<std::monostate>::Report&)
            -> std::expected<std::monostate, std::string> {
            work();
            return std::monostate{};
        },
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    // The news of the end may come before the loop runs: it waits in the queue for it.
    if (!run.finished()) {
        loop.exec();
    }
    run.TakeResult();
}

}  // namespace stadivox::qt
