#pragma once

#include "vcl/TRect.h"

#include <QRect>

namespace ov::vcl {

// A Qt rectangle as a window rectangle (right and bottom just outside).
TRect WindowRect(const QRect& rect);

// The desktop: the rectangle round all screens (640 x 480 without any).
TRect DesktopRect();

} // namespace ov::vcl
