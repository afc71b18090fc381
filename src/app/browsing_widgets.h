#pragma once

#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <functional>
#include <optional>

#include "file_system.h"

namespace stadivox {

// "MS Sans Serif" at 11 pixels, or the nearest font of the same metrics the system has.
QFont WindowFont();

// The drives the user can pick: on Windows the removable, fixed, network and CD-ROM drives; on
// Linux the mounted volumes of real file systems. The list is read again each time it drops
// down, so volumes added or removed meanwhile show.
class DriveCombo final : public QComboBox {
    Q_OBJECT
public:
    explicit DriveCombo(QWidget* parent = nullptr);

    void Refresh();
    // Shows the drive that holds `folder`.
    void ShowDriveOf(const QString& folder);
    void showPopup() override;

signals:
    // The user chose the drive whose root is `root`.
    void driveChosen(const QString& root);

private:
    QString shownFolder_;
};

// The folder list: the root of the current folder's drive, each folder on the way down to the
// current folder, and the current folder's subfolders. Selecting an entry in any way moves to it
// at once; a folder that cannot be entered leaves the list where it was.
class DirectoryListBox final : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    // Moves to the folder, makes it the process's current folder and tells the linked controls.
    // False, and nothing changes, when the folder cannot be entered.
    bool MoveTo(const fs::path& folder);
    const QString& currentFolder() const { return current_; }

signals:
    void folderChanged(const QString& folder);

private:
    void Rebuild();
    void EntryChosen();

    QString current_;
    bool rebuilding_ = false;
};

// The audio files of one folder: files only, names matching the mask without regard to case,
// in alphabetical order, each with the icon of its file type. Nothing is selected after reading.
class FileListBox final : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    void ReadFolder(const QString& folder);
    // The selected file's full path; empty when none is selected.
    QString SelectedFilePath() const;

signals:
    // The user selected a file, by a click or with the keyboard.
    void fileClicked();
    void fileDoubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QIcon IconFor(const QString& name);

    QString folder_;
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

// A one-line folder edit with a browse button at its right end.
class DirectoryEdit final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 25;

    explicit DirectoryEdit(QWidget* parent = nullptr);
    void SetFolderDialog(FolderDialog* dialog) { dialog_ = dialog; }
    QToolButton* browseButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Browse();

    QToolButton* button_;
    FolderDialog* dialog_ = nullptr;
};

}  // namespace stadivox
