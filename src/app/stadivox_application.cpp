/*
 * Names the application for Qt and wraps event delivery so that a standard exception from a
 * handler becomes a message box.
 */
#include "stadivox_application.h"

#include <exception>

namespace stadivox {

StadivoxApplication::StadivoxApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationTitle));
    setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
}

bool StadivoxApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // With no message service set, the exception is still caught but nothing is shown.
        if (messages_ != nullptr) {
            messages_->Show(Message{std::nullopt, error.what(), MessageIcon::Error,
                                    MessageModality::TaskModal, kApplicationTitle});
        }
        return false;
    }
}

}  // namespace stadivox
