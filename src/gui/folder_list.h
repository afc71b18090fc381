#pragma once

#include <QListWidget>
#include <QTimer>

#include <cstddef>
#include <optional>
#include <string>

#include "app/folder_list_moves.h"
#include "core/file_system.h"

namespace stadivox::qt {

// The folder list: the root of the current folder's drive, each folder on the way down to the
// current folder, and the current folder's subfolders. A click moves to an entry at once; the
// arrow keys and typed letters only select one, and the list moves on Enter or once the typing
// pauses (FolderListMoves). A folder that cannot be entered leaves the list where it was. Folders
// keep their names as stored on disk, whatever their encoding; the list shows them as best it can.
class FolderList final : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Moves to the folder, makes it the process's current folder and tells the linked controls.
    // False, and nothing changes, when the folder cannot be entered.
    bool MoveTo(const fs::path& folder) { return moves_.MoveTo(folder); }
    // UTF-8 (on Linux the file system's own bytes).
    const std::string& currentFolder() const { return moves_.current(); }

signals:
    void folderChanged(const std::string& folder);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Called by the view for each typed character.
    void keyboardSearch(const QString& search) override;

private:
    void ShowEntries(const std::vector<FolderEntry>& entries);
    void SelectionMoved();
    std::optional<std::size_t> Selected() const;

    FolderListMoves moves_;
    QTimer typingPause_;
    bool rebuilding_ = false;
    bool byKeys_ = false;  // a key is being handled: what it selects waits for Enter
    bool typing_ = false;  // the typed prefix is selecting an entry
};

}  // namespace stadivox::qt
