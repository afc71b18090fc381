#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace stadivox::qt {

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

}  // namespace stadivox::qt
