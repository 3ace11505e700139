#pragma once

#include "vcl/SystemColors.h"

#include <QColor>
#include <QRgb>

namespace ov::vcl {

// The one place where the program's colours ($00BBGGRR, or a system-colour
// constant) meet Qt's ($AARRGGBB). System colours are resolved with SysColor
// at the time of the call; the result is opaque.
QRgb ToQRgb(TColor color);
QColor ToQColor(TColor color);

// The plain $00BBGGRR colour of a Qt colour; alpha is dropped.
TColor FromQRgb(QRgb rgb);
TColor FromQColor(const QColor& color);

} // namespace ov::vcl
