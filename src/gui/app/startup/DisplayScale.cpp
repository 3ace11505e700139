/*
 * Turns the primary screen's metrics into one percentage, read afresh at each call; the
 * application object must exist first.
 */
#include "app/startup/DisplayScale.h"

#include "app/startup/DpiAwareness.h"

#include <QGuiApplication>
#include <QScreen>

namespace ov {

int32_t GetDisplayScalePercent()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 100;
    return DisplayScalePercentOf(screen->logicalDotsPerInch(), screen->devicePixelRatio());
}

} // namespace ov
