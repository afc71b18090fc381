#include "gui/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace stadivox::qt {

QFont WindowFont() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* candidate :
             {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "Nimbus Sans"}) {
            if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
                return QString::fromLatin1(candidate);
            }
        }
        return QFont().family();
    }();
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

}  // namespace stadivox::qt
