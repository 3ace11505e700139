/*
 * Answers Windows metric numbers with pixel sizes from Qt's application style and primary screen,
 * using 0 both for an unknown index and for a missing screen.
 */
#include "vcl/SystemMetrics.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

namespace ov::vcl {

namespace {

int32_t StyleMetric(QStyle::PixelMetric metric)
{
    return QApplication::style()->pixelMetric(metric);
}

int32_t ScreenSide(bool width)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    // The full screen, including space taken by task bars or panels.
    return width ? screen->geometry().width() : screen->geometry().height();
}

} // namespace

int32_t GetSystemMetrics(int32_t index)
{
    switch (index) {
    case SM_CXMENUCHECK:
        return StyleMetric(QStyle::PM_IndicatorWidth);
    case SM_CYMENUCHECK:
        return StyleMetric(QStyle::PM_IndicatorHeight);
    case SM_CYCAPTION:
        return StyleMetric(QStyle::PM_TitleBarHeight);
    case SM_CXFRAME:
    case SM_CYFRAME:
        // Qt has one frame width for both directions, so both indexes share it.
        return StyleMetric(QStyle::PM_MdiSubWindowFrameWidth);
    case SM_CXSCREEN:
        return ScreenSide(true);
    case SM_CYSCREEN:
        return ScreenSide(false);
    default:
        return 0;
    }
}

} // namespace ov::vcl
