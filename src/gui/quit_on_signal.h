#pragma once

#include <QObject>

namespace stadivox::qt {

// Ends the event loop normally when the system asks the program to end (SIGTERM, SIGINT, SIGHUP
// on POSIX systems), so that the main window still saves the settings, as when it is closed.
// Does nothing on Windows, where the session closes windows itself.
void QuitOnTerminationSignals(QObject* application);

}  // namespace stadivox::qt
