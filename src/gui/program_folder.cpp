/*
 * Turns Qt's application directory into a path; needs an existing QCoreApplication.
 */
#include "gui/program_folder.h"

#include <QCoreApplication>

namespace stadivox {

fs::path ProgramFolder() {
    return PathFromUtf8(QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace stadivox
