#pragma once

#include <QString>

#include <string>

namespace stadivox::qt {

// The app layer's texts are UTF-8.
inline QString ToText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace stadivox::qt
