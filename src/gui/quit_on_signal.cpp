#include "gui/quit_on_signal.h"

#include <QCoreApplication>

#ifndef _WIN32
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <csignal>
#endif

namespace stadivox::qt {

#ifndef _WIN32
namespace {

// A signal handler may only do async-signal-safe work: it writes one byte to a socket that the
// event loop watches, and the loop then quits in the ordinary way.
int signalSockets[2] = {-1, -1};

void WriteSignalByte(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

}  // namespace

void QuitOnTerminationSignals(QObject* application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}
#else
void QuitOnTerminationSignals(QObject*) {}
#endif

}  // namespace stadivox::qt
