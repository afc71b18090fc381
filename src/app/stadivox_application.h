#pragma once

#include <QApplication>

#include "message_service.h"

namespace stadivox {

inline constexpr char kApplicationTitle[] = "Stadivox";

// The application object. An exception that escapes an event handler ends up here: its own
// message is shown with the error icon and the application's title, and the program goes on.
class StadivoxApplication final : public QApplication {
    Q_OBJECT
public:
    StadivoxApplication(int& argc, char** argv);

    void SetErrorMessages(MessageService* messages) { messages_ = messages; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageService* messages_ = nullptr;
};

}  // namespace stadivox
