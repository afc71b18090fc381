#pragma once

#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <optional>
#include <string>
#include <vector>

#include "core/file_system.h"

namespace stadivox {

// "MS Sans Serif" at 11 pixels, or the nearest font of the same metrics the system has.
QFont WindowFont();

// The drives the user can pick. The list is read again each time it drops down, so volumes
// added or removed meanwhile show.
class DriveCombo final : public QComboBox {
    Q_OBJECT
public:
    explicit DriveCombo(QWidget* parent = nullptr);

    void Refresh();
    // Shows the drive that holds `folder`.
    void ShowDriveOf(const std::string& folder);
    void showPopup() override;

signals:
    // The user chose the drive whose root is `root`.
    void driveChosen(const std::string& root);

private:
    std::string shownFolder_;
};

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

// The audio files of one folder: files only, names matching the mask without regard to case,
// in alphabetical order, each with the icon of its file type. Nothing is selected after reading.
// Only the left mouse button selects and double-clicks, as in a Windows list box.
class FileList final : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    void ReadFolder(const std::string& folder);
    // The selected file's full path exactly as stored on disk; empty when none is selected.
    std::string SelectedFilePath() const;

signals:
    // The user selected a file, by a click or with the keyboard.
    void fileClicked();
    void fileDoubleClicked();
    // The user asked for a file's menu: a right click on a file (which leaves the selection as
    // it was, as the right button always has) or, for the selected file, the menu key or
    // Shift+F10. `path` is the file's as stored on disk, `at` where the menu goes, on screen.
    void fileMenuRequested(const std::string& path, const QPoint& at);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QIcon IconFor(const QString& name);
    std::string PathOf(const QListWidgetItem* item) const;

    std::string folder_;
    QHash<QString, QIcon> iconsByType_;
};

// Picks a folder with the platform's folder dialog; a seam so tests can answer it.
class FolderDialog {
public:
    virtual ~FolderDialog() = default;
    // Empty when the user cancels.
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) = 0;
};

class SystemFolderDialog final : public FolderDialog {
public:
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& start) override;
};

// A one-line folder edit with a browse button at its right end. Like a Windows single-line
// edit, it keeps only the first line of whatever is pasted, typed or set (paths copied from a
// terminal often end in a line break).
class FolderEdit final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 25;

    explicit FolderEdit(QWidget* parent = nullptr);
    void SetFolderDialog(FolderDialog* dialog) { dialog_ = dialog; }
    QToolButton* browseButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Browse();
    void KeepFirstLine();

    QToolButton* button_;
    FolderDialog* dialog_ = nullptr;
    QString before_;  // the text before the latest change
};

}  // namespace stadivox
