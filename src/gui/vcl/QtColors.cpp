#include "vcl/QtColors.h"

#include "base/Colors.h"

namespace ov::vcl {

// Qt's colours hold the bytes the other way round ($AARRGGBB).

QRgb ToQRgb(TColor color)
{
    return 0xFF000000u | SwapRB(SysColor(color));
}

QColor ToQColor(TColor color)
{
    return QColor::fromRgb(ToQRgb(color));
}

TColor FromQRgb(QRgb rgb)
{
    return SwapRB(rgb);
}

TColor FromQColor(const QColor& color)
{
    return FromQRgb(color.rgb());
}

} // namespace ov::vcl
