#include <QMessageBox>
#include <QString>

#include "gui/system_message_box.h"

namespace stadivox::qt {
namespace {

// The title Windows gives a message box that names none.
constexpr char kSystemDefaultTitle[] = "Error";

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

}  // namespace

void SystemMessageBox::Show(const Message& message) {
    const QString caption = message.caption.empty() ? QString::fromLatin1(kSystemDefaultTitle)
                                                    : QString::fromStdString(message.caption);
    QMessageBox box(QtIcon(message.icon), caption, QString::fromStdString(message.text),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace stadivox::qt
