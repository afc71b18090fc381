#pragma once

#include <QFont>

namespace stadivox::qt {

// "MS Sans Serif" at 11 pixels, or the nearest font of the same metrics the system has.
QFont WindowFont();

}  // namespace stadivox::qt
