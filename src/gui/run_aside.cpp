#include "gui/run_aside.h"

#include <QEventLoop>

#include <thread>

namespace stadivox::qt {

void RunAsideInEventLoop(const std::function<void()>& work) {
    QEventLoop loop;
    const std::jthread worker([&] {
        try {
            work();
        } catch (...) {
            // The work returns its failures as values; nothing may end the program here.
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
}

}  // namespace stadivox::qt
