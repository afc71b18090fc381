#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QListWidget>
#include <QPoint>
#include <QTimer>

#include <string>
#include <vector>

namespace stadivox::qt {

// The audio files of one folder: files only, names matching the mask without regard to case,
// in alphabetical order, each with the icon of its file type. Nothing is selected after reading.
// Only the left mouse button selects and double-clicks, as in a Windows list box. The list
// follows its folder: files copied in or removed show a moment later (the folder is watched),
// and F5 reads it again at once.
class FileList final : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    void ReadFolder(const std::string& folder);
    // Reads the shown folder again, keeping the selected file selected while it is there.
    void Refresh();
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
    // Shows the names, none selected.
    void Show(const std::vector<std::string>& names);
    QIcon IconFor(const QString& name);
    std::string PathOf(const QListWidgetItem* item) const;

    std::string folder_;
    std::vector<std::string> names_;
    QFileSystemWatcher watcher_;
    // A copy into the folder reports several changes; the list is read once for them.
    QTimer changesSettle_;
    QHash<QString, QIcon> iconsByType_;
};

}  // namespace stadivox::qt
