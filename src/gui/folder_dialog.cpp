/*
 * Asks for an existing folder in Qt's directory dialog, turns the empty answer of a cancelled
 * dialog into nullopt and returns the path with the platform's own separators.
 */
#include "gui/folder_dialog.h"

#include <QDir>
#include <QFileDialog>

#include "app/drives.h"
#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"

namespace stadivox::qt {

std::optional<QString> SystemFolderDialog::ChooseFolder(QWidget* parent, const QString& start) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), start);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(chosen);
}

}  // namespace stadivox::qt
