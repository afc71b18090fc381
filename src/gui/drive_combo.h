#pragma once

#include <QComboBox>

#include <string>

namespace stadivox::qt {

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

}  // namespace stadivox::qt
