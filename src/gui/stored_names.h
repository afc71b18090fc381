#pragma once

#include <QByteArray>
#include <QFileIconProvider>
#include <QListWidgetItem>
#include <QString>

#include <string>

#include "core/text_encoding.h"

namespace stadivox::qt {

// Entries keep the name or path exactly as stored on disk here; the text only shows it.
inline constexpr int kBytesRole = Qt::UserRole;

inline QString Shown(const std::string& bytes) {
    return QString::fromStdString(DisplayName(bytes));
}

inline QByteArray Stored(const std::string& bytes) {
    return QByteArray::fromStdString(bytes);
}

inline std::string StoredBytes(const QListWidgetItem* item) {
    return item->data(kBytesRole).toByteArray().toStdString();
}

inline QFileIconProvider& Icons() {
    static QFileIconProvider provider;
    return provider;
}

}  // namespace stadivox::qt
