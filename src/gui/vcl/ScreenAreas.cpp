/*
 * Gives rectangles exclusive edges: a QRect 640 wide from 0 has right() 639, so the right edge
 * becomes 640.
 */
#include "vcl/ScreenAreas.h"

#include <QGuiApplication>
#include <QScreen>

namespace ov::vcl {

TRect WindowRect(const QRect& rect)
{
    return TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

TRect DesktopRect()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? WindowRect(primary->virtualGeometry()) : TRect{0, 0, 640, 480};
}

} // namespace ov::vcl
