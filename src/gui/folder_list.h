#pragma once

#include <QListWidget>

#include <string>

#include "core/file_system.h"

namespace stadivox {

// The folder list: the root of the current folder's drive, each folder on the way down to the
// current folder, and the current folder's subfolders. Selecting an entry in any way moves to it
// at once; a folder that cannot be entered leaves the list where it was. Folders keep their
// names as stored on disk, whatever their encoding; the list shows them as best it can.
class FolderList final : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Moves to the folder, makes it the process's current folder and tells the linked controls.
    // False, and nothing changes, when the folder cannot be entered.
    bool MoveTo(const fs::path& folder);
    // UTF-8 (on Linux the file system's own bytes).
    const std::string& currentFolder() const { return current_; }

signals:
    void folderChanged(const std::string& folder);

private:
    void Rebuild();
    void EntryChosen();

    std::string current_;
    bool rebuilding_ = false;
};

}  // namespace stadivox
