#pragma once

#include <QIcon>
#include <QPixmap>

// The icons of the registration windows, from this library's resources.
QPixmap warningPixmap(); // ":/icons/warning_16"
QIcon configIcon();      // ":/icons/config_16"
