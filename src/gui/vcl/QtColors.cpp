#include "vcl/QtColors.h"

namespace ov::vcl {

QRgb ToQRgb(TColor color)
{
    const TColor c = SysColor(color);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                static_cast<int>((c >> 16) & 0xFFu));
}

QColor ToQColor(TColor color)
{
    return QColor::fromRgb(ToQRgb(color));
}

TColor FromQRgb(QRgb rgb)
{
    return static_cast<TColor>(qRed(rgb)) | (static_cast<TColor>(qGreen(rgb)) << 8) |
           (static_cast<TColor>(qBlue(rgb)) << 16);
}

TColor FromQColor(const QColor& color)
{
    return FromQRgb(color.rgb());
}

} // namespace ov::vcl
