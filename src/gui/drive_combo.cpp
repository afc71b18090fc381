/*
 * Fills a combo box with the drive roots, each shown as text and stored as bytes, and reports the
 * user's choice by those bytes. The entry shown follows shownFolder_, so refilling or a failed
 * choice returns to that folder's drive.
 */
#include "gui/drive_combo.h"

#include <QFileIconProvider>

#include "app/drives.h"
#include "app/folder_listing.h"
#include "core/game_folder.h"
#include "core/text_encoding.h"
#include "gui/stored_names.h"

namespace stadivox::qt {

DriveCombo::DriveCombo(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) {
        emit driveChosen(itemData(index).toByteArray().toStdString());
        // A drive that could not be entered: show the folder list's drive again.
        ShowDriveOf(shownFolder_);
    });
}

void DriveCombo::Refresh() {
    // Clearing and refilling change the current index, which listeners should not take for a
    // choice.
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string& root : ListDriveRoots()) {
        addItem(Icons().icon(QFileIconProvider::Drive), Shown(root), Stored(root));
    }
    ShowDriveOf(shownFolder_);
}

void DriveCombo::ShowDriveOf(const std::string& folder) {
    shownFolder_ = folder;
    std::vector<std::string> roots;
    for (int i = 0; i < count(); ++i) {
        roots.push_back(itemData(i).toByteArray().toStdString());
    }
    const auto drive = DriveOf(folder, roots);
    const QSignalBlocker blocker(this);
    // The roots were gathered in item order, so the position found is also the item's index; -1
    // shows no drive.
    setCurrentIndex(drive ? static_cast<int>(*drive) : -1);
}

void DriveCombo::showPopup() {
    Refresh();
    QComboBox::showPopup();
}

}  // namespace stadivox::qt
